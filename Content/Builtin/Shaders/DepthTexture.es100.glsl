// Linear depth (0 at the eye, 1 at the far plane) bytes into RGBA bytes, for
// targets without depth textures; the depth buffer gets the real depth.
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp float xlv_DEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_DEPTH = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif

#ifdef FRAGMENT
precision mediump float;
varying highp float xlv_DEPTH;
void main()
{
    highp vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * clamp(xlv_DEPTH, 0.0, 0.999));
    bytes -= bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
    gl_FragColor = bytes;
}
#endif

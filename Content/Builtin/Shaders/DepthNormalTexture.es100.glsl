// View-space normal (stereographic, in xy) and linear depth (two bytes, in zw).
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 xlv_NORMALDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_NORMALDEPTH.xyz = normalize((glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz);
    xlv_NORMALDEPTH.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif

#ifdef FRAGMENT
precision mediump float;
varying highp vec4 xlv_NORMALDEPTH;
void main()
{
    highp vec3 n = normalize(xlv_NORMALDEPTH.xyz);
    highp vec2 stereo = n.xy / (n.z + 1.0 + 0.0001) / 1.7777 * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_NORMALDEPTH.w, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    gl_FragColor = vec4(stereo, depth);
}
#endif

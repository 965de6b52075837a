#version 300 es
// The halo's colour fades with the falloff texture's alpha from the disc's centre.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif

#ifdef FRAGMENT
precision mediump float;
out lowp vec4 _glesFragColor;
uniform sampler2D _HaloFalloff;
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
void main()
{
    lowp float falloff = texture(_HaloFalloff, xlv_TEXCOORD0).a;
    _glesFragColor = vec4(xlv_COLOR.rgb * falloff, falloff);
}
#endif

#version 300 es
// The pre-pass final pass: ambient plus the accumulated lights, times the
// base texture. The light buffer holds exp2(-light) with lights at twice
// their colour times intensity.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
out highp vec4 xlv_SCREEN;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_SCREEN = vec4((position.xy + position.w) * 0.5, position.zw);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform sampler2D _LightBuffer;
uniform lowp vec4 kelto_Ambient;
out lowp vec4 _glesFragColor;
in highp vec4 xlv_SCREEN;
in highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec3 light = -log2(max(texture(_LightBuffer, xlv_SCREEN.xy / xlv_SCREEN.w).rgb, vec3(1.0 / 1024.0)));
    _glesFragColor = vec4(texture(_MainTex, xlv_TEXCOORD0).rgb * (kelto_Ambient.rgb + light * 0.5), 1.0);
}
#endif

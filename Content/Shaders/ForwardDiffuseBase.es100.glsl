// The forward base pass: ambient (held at half strength) plus the main
// directional light per pixel, times the base texture.
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying highp vec3 xlv_WORLD;
varying highp vec3 xlv_NORMAL;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_WORLD = (_Object2World * _glesVertex).xyz;
    xlv_NORMAL = mat3(_Object2World) * _glesNormal;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying highp vec3 xlv_WORLD;
varying highp vec3 xlv_NORMAL;
varying highp vec2 xlv_TEXCOORD0;
// Without screen-space shadows on these devices the screen variant also
// looks the map up by world position.
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_SCREEN)
uniform sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// Lit (1) or the shadow's darkness; the small offset keeps surfaces from
// shadowing themselves.
highp float LightShadow(highp vec3 world)
{
    highp vec4 coord = _World2Shadow * vec4(world, 1.0);
    coord.xyz /= coord.w;
    highp float stored = texture2D(_ShadowMapTexture, coord.xy).r;
    return stored < coord.z - 0.005 ? _LightShadowData.x : 1.0;
}
#else
highp float LightShadow(highp vec3 world) { return 1.0; }
#endif
void main()
{
    lowp vec3 n = normalize(xlv_NORMAL);
    lowp vec3 light = glstate_lightmodel_ambient.rgb * 2.0 + max(dot(n, _WorldSpaceLightPos0.xyz), 0.0) * LightShadow(xlv_WORLD) * _LightColor0.rgb;
    gl_FragColor = vec4(texture2D(_MainTex, xlv_TEXCOORD0).rgb * light, 1.0);
}
#endif

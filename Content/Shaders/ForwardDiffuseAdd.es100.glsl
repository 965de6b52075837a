// One additional pixel light, added: point and spot lights fade with the
// distance in light space (_LightMatrix0 scales by 1 / range).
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
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
varying highp vec3 xlv_WORLD;
varying highp vec3 xlv_NORMAL;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    lowp vec3 n = normalize(xlv_NORMAL);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLD * _WorldSpaceLightPos0.w;
    highp vec3 lightCoord = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
    highp float distanceSq = dot(lightCoord, lightCoord);
    highp float atten = _WorldSpaceLightPos0.w > 0.0 ? clamp((1.0 - distanceSq) * 4.0, 0.0, 1.0) / (1.0 + 25.0 * distanceSq) : 1.0;
    lowp vec3 light = max(dot(n, normalize(toLight)), 0.0) * atten * _LightColor0.rgb;
    gl_FragColor = vec4(texture2D(_MainTex, xlv_TEXCOORD0).rgb * light, 1.0);
}
#endif

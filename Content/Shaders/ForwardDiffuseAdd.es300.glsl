#version 300 es
// One additional pixel light, added: point and spot lights fade with the
// distance in light space (_LightMatrix0 scales by 1 / range).
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out highp vec3 xlv_WORLD;
out highp vec3 xlv_NORMAL;
out highp vec2 xlv_TEXCOORD0;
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
out lowp vec4 _glesFragColor;
in highp vec3 xlv_WORLD;
in highp vec3 xlv_NORMAL;
in highp vec2 xlv_TEXCOORD0;
// Without screen-space shadows on these devices the screen variant also
// looks the map up by world position.
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_SCREEN)
uniform sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// Depth textures are read texel by texel: filtered lookups of them give
// nothing on this device.
highp float DepthTexel(highp sampler2D map, highp vec2 uv)
{
    highp ivec2 size = textureSize(map, 0);
    return texelFetch(map, clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1), 0).r;
}
// Lit (1) or the shadow's darkness; the small offset keeps surfaces from
// shadowing themselves.
highp float LightShadow(highp vec3 world)
{
    highp vec4 coord = _World2Shadow * vec4(world, 1.0);
    coord.xyz /= coord.w;
    highp float stored = DepthTexel(_ShadowMapTexture, coord.xy);
    return stored < coord.z - 0.005 ? _LightShadowData.x : 1.0;
}
#else
highp float LightShadow(highp vec3 world) { return 1.0; }
#endif
void main()
{
    lowp vec3 n = normalize(xlv_NORMAL);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLD * _WorldSpaceLightPos0.w;
    highp vec3 lightCoord = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
    highp float distanceSq = dot(lightCoord, lightCoord);
    highp float atten = _WorldSpaceLightPos0.w > 0.0 ? clamp((1.0 - distanceSq) * 4.0, 0.0, 1.0) / (1.0 + 25.0 * distanceSq) : 1.0;
#ifdef SPOT
    // Light space scaled by the range: x/w and y/w across the cone, z ahead.
    highp vec4 spotCoord = _LightMatrix0 * vec4(xlv_WORLD, 1.0);
    highp float cone = clamp(1.0 - 2.0 * length(spotCoord.xy / spotCoord.w), 0.0, 1.0);
    atten = spotCoord.z > 0.0 ? cone * clamp(1.0 - dot(spotCoord.xyz, spotCoord.xyz), 0.0, 1.0) : 0.0;
#endif
    lowp vec3 light = max(dot(n, normalize(toLight)), 0.0) * atten * LightShadow(xlv_WORLD) * _LightColor0.rgb;
    _glesFragColor = vec4(texture(_MainTex, xlv_TEXCOORD0).rgb * light, 1.0);
}
#endif

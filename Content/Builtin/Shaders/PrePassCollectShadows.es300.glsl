#version 300 es
// The main directional light's shadow map, looked up per screen pixel from
// the depth texture: white where lit, the shadow strength where shadowed.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif

#ifdef FRAGMENT
precision mediump float;
out lowp vec4 _glesFragColor;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _ShadowMapTexture;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ZBufferParams;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, xlv_TEXCOORD0).r + _ZBufferParams.y);
    highp vec4 world = _CameraToWorld * vec4(xlv_RAY * depth, 1.0);
    highp vec4 shadowCoord = _World2Shadow * world;
    highp float stored = dot(texture(_ShadowMapTexture, shadowCoord.xy), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    highp float shadow = stored < shadowCoord.z ? _LightShadowData.x : 1.0;
    _glesFragColor = vec4(shadow);
}
#endif

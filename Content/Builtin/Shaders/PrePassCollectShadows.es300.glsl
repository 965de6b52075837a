#version 300 es
// The main directional light's shadow map, looked up per screen pixel from
// the depth texture: white where lit, the shadow strength where shadowed;
// the depth rides along for the blur.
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
// Depth textures are read texel by texel: filtered lookups of them give
// nothing on this device.
highp float DepthTexel(highp sampler2D map, highp vec2 uv)
{
    highp ivec2 size = textureSize(map, 0);
    return texelFetch(map, clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1), 0).r;
}
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * DepthTexel(_CameraDepthTexture, xlv_TEXCOORD0) + _ZBufferParams.y);
    highp vec4 world = _CameraToWorld * vec4(xlv_RAY * depth, 1.0);
    highp vec4 shadowCoord = _World2Shadow * world;
    highp float stored = DepthTexel(_ShadowMapTexture, shadowCoord.xy);
    // The small offset keeps surfaces from shadowing themselves.
    highp float shadow = stored < shadowCoord.z - 0.005 ? _LightShadowData.x : 1.0;
    // The blur weighs its taps by depth, kept in z and w (high and low byte).
    highp vec2 depthBytes = fract(vec2(1.0, 255.0) * min(depth, 0.999));
    depthBytes.x -= depthBytes.y / 255.0;
    _glesFragColor = vec4(shadow, shadow, depthBytes);
}
#endif

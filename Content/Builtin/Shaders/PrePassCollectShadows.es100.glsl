// The main directional light's shadow map, looked up per screen pixel from
// the depth texture: white where lit, the shadow strength where shadowed;
// the depth rides along for the blur.
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_RAY = _glesNormal;
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _ShadowMapTexture;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ZBufferParams;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_RAY;
void main()
{
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_TEXCOORD0).r + _ZBufferParams.y);
    highp vec4 world = _CameraToWorld * vec4(xlv_RAY * depth, 1.0);
    highp vec4 shadowCoord = _World2Shadow * world;
    highp float stored = dot(texture2D(_ShadowMapTexture, shadowCoord.xy), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    // The small offset keeps surfaces from shadowing themselves.
    highp float shadow = stored < shadowCoord.z - 0.005 ? _LightShadowData.x : 1.0;
    // The blur weighs its taps by depth, kept in z and w (high and low byte).
    highp vec2 depthBytes = fract(vec2(1.0, 255.0) * min(depth, 0.999));
    depthBytes.x -= depthBytes.y / 255.0;
    gl_FragColor = vec4(shadow, shadow, depthBytes);
}
#endif

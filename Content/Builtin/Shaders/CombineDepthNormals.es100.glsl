// Packs the light pre-pass normals and the depth texture into one
// depth-normals texture (the same encoding as the depth-normals shader).
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _CameraDepthTexture;
uniform highp mat4 _WorldToCamera;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec3 worldNormal = texture2D(_CameraNormalsTexture, xlv_TEXCOORD0).xyz * 2.0 - 1.0;
    highp vec3 n = normalize((_WorldToCamera * vec4(worldNormal, 0.0)).xyz);
    n.z = -n.z;
    highp vec2 stereo = n.xy / (n.z + 1.0 + 0.0001) / 1.7777 * 0.5 + 0.5;
    highp vec4 packedDepth = texture2D(_CameraDepthTexture, xlv_TEXCOORD0);
    highp float linear = dot(packedDepth, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(linear, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    gl_FragColor = vec4(stereo, depth);
}
#endif

// One light added into a high-range light buffer, from the normals and depth
// of the base phase. _LightPos.w is 1 / range squared; the light keyword picks
// the variant; the pass adds the light as it is (Blend One One).
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    xlv_SCREEN = vec4((position.xy + position.w) * 0.5, position.zw);
    highp vec3 viewRay = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(-1.0, -1.0, 1.0);
    xlv_RAY = mix(viewRay, _glesNormal, _LightAsQuad);
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _LightTextureB0;
#ifdef SHADOWS_SCREEN
uniform sampler2D _ShadowMapTexture;
#endif
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _WorldSpaceCameraPos;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main()
{
    highp vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w;
    highp vec3 ray = xlv_RAY * (_ProjectionParams.z / xlv_RAY.z);
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
    highp vec3 world = (_CameraToWorld * vec4(ray * depth, 1.0)).xyz;
    highp vec3 toLight = _LightPos.xyz - world;
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    highp vec3 lightDir = -_LightDir.xyz;
    highp float atten = 1.0;
#else
    highp vec3 lightDir = normalize(toLight);
    highp float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
#endif
#ifdef SHADOWS_SCREEN
    // The main directional light's shadows, collected in screen space.
    atten *= texture2D(_ShadowMapTexture, uv).r;
#endif
    highp vec4 normalSpec = texture2D(_CameraNormalsTexture, uv);
    highp vec3 normal = normalize(normalSpec.xyz * 2.0 - 1.0);
    highp float diffuse = max(0.0, dot(lightDir, normal));
    highp vec3 halfway = normalize(lightDir - normalize(world - _WorldSpaceCameraPos.xyz));
    highp float specular = pow(max(0.0, dot(halfway, normal)), normalSpec.a * 128.0);
    highp vec4 light = vec4(_LightColor.rgb * diffuse, specular * dot(_LightColor.rgb, vec3(0.22, 0.707, 0.071))) * atten;
    gl_FragColor = light;
}
#endif

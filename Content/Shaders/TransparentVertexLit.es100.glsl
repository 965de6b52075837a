// The vertex-lit textured surface tinted by _Color, blended by the alpha of
// both: a see-through model keeps its lighting.
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 kelto_LightPosition0;
uniform highp vec4 kelto_LightPosition1;
uniform highp vec4 kelto_LightPosition2;
uniform highp vec4 kelto_LightPosition3;
uniform lowp vec4 kelto_LightColor0;
uniform lowp vec4 kelto_LightColor1;
uniform lowp vec4 kelto_LightColor2;
uniform lowp vec4 kelto_LightColor3;
uniform highp vec4 kelto_LightAtten0;
uniform highp vec4 kelto_LightAtten1;
uniform highp vec4 kelto_LightAtten2;
uniform highp vec4 kelto_LightAtten3;
varying lowp vec3 xlv_COLOR;
varying highp vec2 xlv_TEXCOORD0;

vec3 VertexLight(vec3 viewPos, vec3 normal, vec4 position, vec4 color, vec4 atten)
{
    vec3 toLight = position.xyz - viewPos * position.w;
    float distanceSq = dot(toLight, toLight);
    float attenuation = 1.0 / (1.0 + distanceSq * atten.z);
    float nDotL = max(dot(normal, toLight * inversesqrt(max(distanceSq, 0.000001))), 0.0);
    return color.rgb * (nDotL * attenuation);
}

void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 viewPos = (glstate_matrix_modelview0 * _glesVertex).xyz;
    vec3 normal = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);
    vec3 lighting = glstate_lightmodel_ambient.rgb * 2.0;
    lighting += VertexLight(viewPos, normal, kelto_LightPosition0, kelto_LightColor0, kelto_LightAtten0);
    lighting += VertexLight(viewPos, normal, kelto_LightPosition1, kelto_LightColor1, kelto_LightAtten1);
    lighting += VertexLight(viewPos, normal, kelto_LightPosition2, kelto_LightColor2, kelto_LightAtten2);
    lighting += VertexLight(viewPos, normal, kelto_LightPosition3, kelto_LightColor3, kelto_LightAtten3);
    xlv_COLOR = lighting;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
varying lowp vec3 xlv_COLOR;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    lowp vec4 base = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    gl_FragColor = vec4(base.rgb * xlv_COLOR, base.a);
}
#endif

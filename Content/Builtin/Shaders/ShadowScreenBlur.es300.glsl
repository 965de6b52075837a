#version 300 es
// Blurs the screen-space shadow texture over eight disc offsets, weighting
// each tap by how close its depth is to the centre's (depth in zw).
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif

#ifdef FRAGMENT
precision mediump float;
out lowp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 kelto_ShadowBlurParams;
uniform highp vec4 _BlurOffsets0;
uniform highp vec4 _BlurOffsets1;
uniform highp vec4 _BlurOffsets2;
uniform highp vec4 _BlurOffsets3;
uniform highp vec4 _BlurOffsets4;
uniform highp vec4 _BlurOffsets5;
uniform highp vec4 _BlurOffsets6;
uniform highp vec4 _BlurOffsets7;
in highp vec2 xlv_TEXCOORD0;
highp float DepthOf(highp vec4 texel)
{
    return dot(texel.zw, vec2(1.0, 1.0 / 255.0));
}
void Tap(highp vec2 offset, highp float centreDepth, inout highp vec2 sum)
{
    highp vec4 texel = texture(_MainTex, xlv_TEXCOORD0 + offset);
    highp float weight = clamp(1.0 - abs(DepthOf(texel) - centreDepth) * kelto_ShadowBlurParams.x, 0.0, 1.0);
    sum += vec2(texel.x * weight, weight);
}
void main()
{
    highp vec4 centre = texture(_MainTex, xlv_TEXCOORD0);
    highp float depth = DepthOf(centre);
    highp float radius = kelto_ShadowBlurParams.y / max(depth, 0.0001);
    highp vec2 sum = vec2(centre.x, 1.0);
    Tap(_BlurOffsets0.xy * radius, depth, sum);
    Tap(_BlurOffsets1.xy * radius, depth, sum);
    Tap(_BlurOffsets2.xy * radius, depth, sum);
    Tap(_BlurOffsets3.xy * radius, depth, sum);
    Tap(_BlurOffsets4.xy * radius, depth, sum);
    Tap(_BlurOffsets5.xy * radius, depth, sum);
    Tap(_BlurOffsets6.xy * radius, depth, sum);
    Tap(_BlurOffsets7.xy * radius, depth, sum);
    _glesFragColor = vec4(sum.x / sum.y);
}
#endif

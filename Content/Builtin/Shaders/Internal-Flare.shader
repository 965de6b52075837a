Shader "Hidden/Internal-Flare" {
  SubShader {
    Tags { "QUEUE" = "Overlay" "IGNOREPROJECTOR" = "True" "RenderType" = "Overlay" }
    Pass {
      ZWrite Off ZTest Always Cull Off Fog { Mode Off } Blend One One
#glsl "FlareTexture" Bind "vertex" Vertex Bind "color" Color Bind "texcoord" Texcoord0
    }
  }
}

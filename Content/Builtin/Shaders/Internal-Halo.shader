Shader "Hidden/Internal-Halo" {
  SubShader {
    Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "True" "RenderType" = "Transparent" }
    Pass {
      ZWrite Off Cull Off Fog { Mode Off } Blend One One
#glsl "HaloFalloff" Bind "vertex" Vertex Bind "color" Color Bind "texcoord" Texcoord0
    }
  }
}

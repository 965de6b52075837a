Shader "Sample/VertexLit Textured" {
  Properties {
    _MainTex ("Base (RGB)", 2D) = "white" {}
  }
  SubShader {
    Tags { "QUEUE" = "Geometry" "RenderType" = "Opaque" }
    Pass {
      Tags { "LIGHTMODE" = "Vertex" }
#glsl "VertexLitTextured" Bind "vertex" Vertex Bind "normal" Normal Bind "texcoord" Texcoord0
    }
  }
}

Shader "Transparent/VertexLit" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
  }
  SubShader {
    Tags { "QUEUE" = "Transparent" "RenderType" = "Transparent" }
    Pass {
      Tags { "LIGHTMODE" = "Vertex" }
      ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
#glsl "TransparentVertexLit" Bind "vertex" Vertex Bind "normal" Normal Bind "texcoord" Texcoord0
    }
  }
}

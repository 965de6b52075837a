Shader "GUI/Text Shader" {
  Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "True" "RenderType" = "Transparent" }
    Pass {
      Lighting Off Cull Off ZWrite Off Fog { Mode Off } Blend SrcAlpha OneMinusSrcAlpha
#glsl "FontText" Bind "vertex" Vertex Bind "color" Color Bind "texcoord" Texcoord0
    }
  }
}

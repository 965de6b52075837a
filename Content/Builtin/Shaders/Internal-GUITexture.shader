Shader "Hidden/Internal-GUITexture" {
  Properties {
    _MainTex ("Texture", Any) = "white" {}
  }
  SubShader {
    Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "True" "RenderType" = "Transparent" }
    Pass {
      Lighting Off Cull Off ZWrite Off ZTest Always Fog { Mode Off } Blend SrcAlpha OneMinusSrcAlpha
#glsl "GUITexture" Bind "vertex" Vertex Bind "color" Color Bind "texcoord" Texcoord0
    }
  }
}

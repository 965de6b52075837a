Shader "Sprites/Default" {
  Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
    _Color ("Tint", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "True" "RenderType" = "Transparent" }
    Pass {
      Lighting Off Cull Off ZWrite Off Fog { Mode Off } Blend SrcAlpha OneMinusSrcAlpha
#glsl "TextureTimesColor" Bind "vertex" Vertex Bind "color" Color Bind "texcoord" Texcoord0
    }
  }
}

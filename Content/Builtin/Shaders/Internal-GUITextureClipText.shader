Shader "Hidden/Internal-GUITextureClipText" {
  Properties {
    _MainTex ("Texture", Any) = "white" {}
    _GUIClipTexture ("Clip Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "True" "RenderType" = "Transparent" }
    Pass {
      Lighting Off Cull Off ZWrite Off ZTest Always Fog { Mode Off } Blend SrcAlpha OneMinusSrcAlpha
#glsl "GUITextureClipText" Bind "vertex" Vertex Bind "texcoord" Texcoord0
    }
  }
}

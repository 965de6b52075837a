Shader "Hidden/Internal-GUITextureClip" {
  Properties {
    _MainTex ("Texture", Any) = "white" {}
    _GUIClipTexture ("Clip Texture", 2D) = "white" {}
  }
  SubShader {
    Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "True" "RenderType" = "Transparent" }
    Pass {
      Lighting Off Cull Off ZWrite Off ZTest Always Fog { Mode Off } Blend SrcAlpha OneMinusSrcAlpha
#glsl "GUITextureClip" Bind "vertex" Vertex Bind "color" Color Bind "texcoord" Texcoord0
    }
  }
}

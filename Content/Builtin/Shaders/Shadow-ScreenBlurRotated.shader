Shader "Hidden/Shadow-ScreenBlurRotated" {
  Properties {
    _MainTex ("Base", 2D) = "white" {}
  }
  SubShader {
    Pass {
      ZWrite Off ZTest Always Cull Off Fog { Mode Off }
#glsl "ShadowScreenBlurRotated" Bind "vertex" Vertex Bind "texcoord" Texcoord0
    }
  }
}

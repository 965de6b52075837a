Shader "Hidden/Shadow-ScreenBlur" {
  Properties {
    _MainTex ("Base", 2D) = "white" {}
  }
  SubShader {
    Pass {
      ZWrite Off ZTest Always Cull Off Fog { Mode Off }
#glsl "ShadowScreenBlur" Bind "vertex" Vertex Bind "texcoord" Texcoord0
    }
  }
}

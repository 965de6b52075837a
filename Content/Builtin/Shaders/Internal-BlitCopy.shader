Shader "Hidden/BlitCopy" {
  Properties {
    _MainTex ("Texture", Any) = "white" {}
  }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
#glsl "BlitCopy" Bind "vertex" Vertex Bind "texcoord" Texcoord0
    }
  }
}

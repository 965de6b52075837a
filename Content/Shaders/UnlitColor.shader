Shader "Unlit/Color" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Tags { "QUEUE" = "Geometry" }
    Pass {
      Cull Off ZWrite Off ZTest Always
#glsl "UnlitColor" Bind "vertex" Vertex
    }
  }
}

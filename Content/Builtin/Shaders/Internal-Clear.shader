Shader "Hidden/Internal-Clear" {
  // Pass i writes what the clear flags i ask for: colour (1), depth (2), stencil (4).
  // The quad lies on the far plane, so the depth written is 1; the stencil 0.
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off ColorMask Off Fog { Mode Off }
#glsl "VertexColor" Bind "vertex" Vertex Bind "color" Color
    }
    Pass {
      ZTest Always Cull Off ZWrite Off ColorMask RGBA Fog { Mode Off }
#glsl "VertexColor" Bind "vertex" Vertex Bind "color" Color
    }
    Pass {
      ZTest Always Cull Off ZWrite On ColorMask Off Fog { Mode Off }
#glsl "VertexColor" Bind "vertex" Vertex Bind "color" Color
    }
    Pass {
      ZTest Always Cull Off ZWrite On ColorMask RGBA Fog { Mode Off }
#glsl "VertexColor" Bind "vertex" Vertex Bind "color" Color
    }
    Pass {
      ZTest Always Cull Off ZWrite Off ColorMask Off Fog { Mode Off }
      Stencil { Ref 0 Comp Always Pass Replace }
#glsl "VertexColor" Bind "vertex" Vertex Bind "color" Color
    }
    Pass {
      ZTest Always Cull Off ZWrite Off ColorMask RGBA Fog { Mode Off }
      Stencil { Ref 0 Comp Always Pass Replace }
#glsl "VertexColor" Bind "vertex" Vertex Bind "color" Color
    }
    Pass {
      ZTest Always Cull Off ZWrite On ColorMask Off Fog { Mode Off }
      Stencil { Ref 0 Comp Always Pass Replace }
#glsl "VertexColor" Bind "vertex" Vertex Bind "color" Color
    }
    Pass {
      ZTest Always Cull Off ZWrite On ColorMask RGBA Fog { Mode Off }
      Stencil { Ref 0 Comp Always Pass Replace }
#glsl "VertexColor" Bind "vertex" Vertex Bind "color" Color
    }
  }
}

/* nested /* comment */ */
#LINE 10
Shader "Seed/Programs" {
  SubShader { Pass {
    Program "vp" {
      SubProgram "gles " { Keywords { "A" "B" } Bind "vertex" Vertex Vector 0 [_C] 4 Matrix 4 [_M]
        ConstBuffer "$G" 64 Float 1 [_F] SetTexture 0 [_T] 2D 1 "void main() {}" }
      SubProgram "glesdesktop " { VectorInt 1 [_I] 2 BindCB "$G" 0 SetBuffer 2 [_B] "x" }
      SubProgram { "y" }
    }
    Program "fp" { SubProgram "gles3 " { SetTexture [_A] Cube "z" } }
  } }
}
#warning done

target_sources(kelto_core PRIVATE Memory/MemLabel.cpp Memory/MemoryStub.cpp)

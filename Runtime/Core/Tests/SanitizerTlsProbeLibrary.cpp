// A loadable library with a thread-local block of its own: the loader
// allocates the block on the heap at the first touch of each thread.
thread_local char t_Block[24];

extern "C" __attribute__((visibility("default"))) char* kelto_tls_probe_touch()
{
    t_Block[0] = 1;
    return t_Block;
}

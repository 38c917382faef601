// A plugin-like module with its own thread-local block, loaded at run time as Qt loads its
// platform, image-format and keyring plugins. The sanitizer runtime of g++ 12 and clang-16
// mistakes such a block for one that starts with an old glibc header whenever the allocator
// places it 16 bytes past a page boundary. Five longs put it in the 64-byte chunks, where the
// first chunk a fresh thread takes is placed just so.
thread_local long exitTlsSlots[5] = {1, 2, 3, 4, 5};

extern "C" __attribute__((visibility("default"))) long orvaneTouchExitTls()
{
    return ++exitTlsSlots[0];
}

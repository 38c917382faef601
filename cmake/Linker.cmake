# lld links a sanitized test of ~300 MB in about 3 s where the default linker takes about 12;
# with ninety test executables that is most of a two-core CI machine's link time.
find_program(ORVANE_LLD ld.lld)
if(ORVANE_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_link_options(-fuse-ld=lld)
endif()

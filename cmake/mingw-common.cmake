# What both mingw-w64 tool chains share; VELMARK_MINGW_TRIPLET names the target.
set(CMAKE_C_COMPILER ${VELMARK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMARK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMARK_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VELMARK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtimes: libgcc, libstdc++ and winpthread (the posix thread model's
# runtime) go into each .exe, which then imports system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

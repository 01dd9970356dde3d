# One interface target carries the warning and language settings of every project target.
add_library(kestrane_options INTERFACE)
target_compile_options(kestrane_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow
                                                  -Wnon-virtual-dtor -Wold-style-cast)
if(KESTRANE_WERROR)
    target_compile_options(kestrane_options INTERFACE -Werror)
endif()
target_compile_definitions(kestrane_options INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                                                      QT_NO_URL_CAST_FROM_STRING)

if(KESTRANE_SANITIZE)
    target_compile_options(kestrane_options INTERFACE -fsanitize=address,undefined
                                                      -fno-omit-frame-pointer)
    target_link_options(kestrane_options INTERFACE -fsanitize=address,undefined)
endif()

if(KESTRANE_TSAN)
    target_compile_options(kestrane_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(kestrane_options INTERFACE -fsanitize=thread)
endif()

if(KESTRANE_FUZZ)
    # Coverage for libFuzzer in every project file; the fuzz targets link the fuzzer itself.
    target_compile_options(kestrane_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                      -fno-sanitize-recover=undefined
                                                      -fno-omit-frame-pointer)
    target_link_options(kestrane_options INTERFACE -fsanitize=address,undefined)
endif()

# Helpers shared by every subsystem folder.

# Warnings for our own code only; JUCE's headers are included as system headers.
# -Wshadow and -Wold-style-cast found real hazards (a parameter hiding the
# master store on the audio thread); -Wconversion flags every sample-format and
# index conversion the DSP code makes on purpose, so it stays off.
option(KIV_WERROR "Treat warnings in our code as errors" OFF)
set(KIV_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast)
if(KIV_WERROR)
    list(APPEND KIV_WARNINGS -Werror)
endif()

# kiv_library(<name> SOURCES ... [DEPS ...])
# A small static library of one subsystem; its folder's parent is the include root,
# so code includes "seq/Pattern.h", "drum/Bank.h" and so on.
function(kiv_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${KIV_WARNINGS})
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
endfunction()

# kiv_test(<name> SOURCES ... DEPS ... [LABELS ...])
# One GoogleTest binary; every test in it is registered with CTest.
function(kiv_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${KIV_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# kiv_bench(<name> SOURCES ... DEPS ...)
function(kiv_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${KIV_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
    # The test command runs every benchmark once, briefly, so one that no longer
    # builds or crashes is caught; its figures are not checked.
    if(KIV_BUILD_TESTS)
        add_test(NAME bench_smoke.${name} COMMAND ${name} --benchmark_min_time=0)
        set_tests_properties(bench_smoke.${name} PROPERTIES LABELS bench)
    endif()
endfunction()

# kiv_juce_bench(<name> SOURCES ... [DEPS ...])
# A benchmark of JUCE-side code, with an entry point that sets JUCE up.
function(kiv_juce_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    kiv_bench(${name} SOURCES ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/support/JuceBenchMain.cpp
              DEPS KIVStudio kiv_juce_headers ${ARG_DEPS})
endfunction()

# kiv_fuzz_target(<name> SOURCES ... DEPS ... CORPUS <dir>)
# A fuzz target (LLVMFuzzerTestOneInput) built two ways: always as a corpus runner
# that CTest runs over the committed corpus, and, when clang is the compiler and
# KIV_FUZZ is on, as a real libFuzzer binary <name>_fuzzer.
option(KIV_FUZZ "Also build libFuzzer binaries (needs clang)" OFF)
function(kiv_fuzz_target name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
    add_executable(${name}_corpus ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/CorpusRunner.cpp)
    target_compile_options(${name}_corpus PRIVATE ${KIV_WARNINGS})
    target_include_directories(${name}_corpus PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name}_corpus PRIVATE ${ARG_DEPS})
    add_test(NAME fuzz_corpus.${name} COMMAND ${name}_corpus ${ARG_CORPUS})
    set_tests_properties(fuzz_corpus.${name} PROPERTIES LABELS fuzz)
    if(KIV_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_executable(${name}_fuzzer ${ARG_SOURCES})
        target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
        target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_libraries(${name}_fuzzer PRIVATE ${ARG_DEPS})
    endif()
endfunction()

# kiv_juce_test(<name> SOURCES ... [DEPS ...] [LABELS ...])
# A GoogleTest binary for JUCE-side code: links the plug-in's shared code (so
# JUCE is not compiled again) and runs with JUCE's message manager set up.
function(kiv_juce_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/JuceTestMain.cpp)
    target_compile_options(${name} PRIVATE ${KIV_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE KIVStudio kiv_juce_headers ${ARG_DEPS} GTest::gtest)
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

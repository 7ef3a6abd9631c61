# The order the loader asks the libraries of the process for a symbol: the program, then the
# libraries it names in the order it names them, then theirs. Every library's imports are
# looked up along that list, and at each start Qt's own libraries make about 14,000 such
# lookups, each asking every library it passes until one has the symbol. Named first, as a plain
# link names them, the layer and the host services are asked in each of those lookups; named
# after QScintilla, Qt and the C and C++ runtimes, only in the lookups that get that far (about
# 1.1 million instructions less at each start of hostide, of some 87 million, by callgrind).
# The linker names a library where it first meets it on its command line, and link options come
# before the libraries CMake adds, which keep their own order among themselves.
#
# zenquil_name_qt_first(<target>): for hostide. Sanitizer and fuzzing builds are left as they
# are: their runtime must come first of all.
function(zenquil_name_qt_first target)
    if(ZENQUIL_SANITIZE OR ZENQUIL_FUZZ)
        return()
    endif()
    target_link_options(${target} PRIVATE
        $<TARGET_FILE:QScintilla::Qt6> $<TARGET_FILE:Qt6::Widgets> $<TARGET_FILE:Qt6::Gui>
        $<TARGET_FILE:Qt6::Core> -lstdc++ -lgcc_s
        # "-lc" would be moved to the end by the compiler driver.
        -l:libc.so.6)
endfunction()

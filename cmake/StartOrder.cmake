# The code a start of hostide runs, packed together at the front of each of our binaries.
# The kernel maps a library's code in blocks of up to 64 KiB around each page first touched,
# so a few hundred start-up functions scattered over the whole text made nearly all of it
# resident. With every function in a section of its own, lld lays out the ones listed in
# start-order.txt (recorded from a start and exit of hostide with the package by
# scripts/start-order) first and in that order, and the rest after them; start-first.ld puts
# the stubs a start also runs (.init, .plt) in front of them. A stale list only packs less:
# names it does not find are skipped. Without lld the binaries are linked as before.
#
# Those blocks are aligned in the process's addresses, and the loader places a library (the
# kernel the program) at any page: the packed code then straddled one block boundary more or
# less from run to run. Segments aligned to 64 KiB start on a block, so that the blocks a start
# makes resident are those of the packed code alone, the same at every run. (The padding this
# puts in the files is never read; the gaps between segments are address space only.)
option(ZENQUIL_PACK_START_CODE "Link the start-up code of hostide, the layer, the host services and the package together (needs lld)" ON)
set(ZENQUIL_START_ORDER_FILE ${CMAKE_CURRENT_LIST_DIR}/start-order.txt)
set(ZENQUIL_START_FIRST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/start-first.ld)

# Sanitizer and fuzzing builds are left as they are.
if(ZENQUIL_PACK_START_CODE AND ZENQUIL_QT_MAJOR EQUAL 6 AND NOT ZENQUIL_SANITIZE AND NOT ZENQUIL_FUZZ)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" ZENQUIL_HAVE_LLD)
    if(ZENQUIL_HAVE_LLD)
        set(ZENQUIL_PACK_WITH_LLD ON)
        # Every object that goes into one of those binaries, the static libraries' included.
        add_compile_options(-ffunction-sections)
    else()
        message(STATUS "lld not found: the start-up code is not packed (Debian: lld)")
    endif()
endif()

function(zenquil_pack_start_code)
    if(NOT ZENQUIL_PACK_WITH_LLD)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        # lld's own default keeps code and read-only data in one segment; the GNU linker's
        # separate code segment is kept.
        target_link_options(${target} PRIVATE -fuse-ld=lld LINKER:-z,separate-code
                            LINKER:-z,max-page-size=65536
                            LINKER:-T,${ZENQUIL_START_FIRST_SCRIPT}
                            LINKER:--symbol-ordering-file=${ZENQUIL_START_ORDER_FILE}
                            LINKER:--no-warn-symbol-ordering)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ZENQUIL_START_ORDER_FILE}
                                                                  ${ZENQUIL_START_FIRST_SCRIPT})
    endforeach()
endfunction()

# SPDX-License-Identifier: MIT
# The message catalog: po/ja.po is what translators edit; msgfmt checks and
# compiles it, and cmake/catalog_to_cpp.py turns the result into a C++ table in
# mofunews_logic. The program needs no gettext library, so the same catalog
# serves every system it is built for.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(MSGFMT msgfmt REQUIRED)

set(_catalog_dir ${PROJECT_BINARY_DIR}/catalog)
set(_catalog_mo ${_catalog_dir}/ja.mo)
set(_catalog_cpp ${_catalog_dir}/catalog_ja.cpp)
add_custom_command(OUTPUT ${_catalog_cpp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_catalog_dir}
    COMMAND ${MSGFMT} --check -o ${_catalog_mo} ${PROJECT_SOURCE_DIR}/po/ja.po
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/catalog_to_cpp.py ${_catalog_mo} ${_catalog_cpp} japanese
    DEPENDS ${PROJECT_SOURCE_DIR}/po/ja.po ${PROJECT_SOURCE_DIR}/cmake/catalog_to_cpp.py
    COMMENT "Compiling the Japanese message catalog"
    VERBATIM)
target_sources(mofunews_logic PRIVATE ${_catalog_cpp})

if(BUILD_TESTING AND NOT MOFUNEWS_SANITIZE)
    # The template lists every message of the sources, and ja.po translates each one.
    add_test(NAME lint.catalog COMMAND ${PROJECT_SOURCE_DIR}/po/check-catalog.sh)
    # One vocabulary (po/glossary.tsv): no message and no document uses a word it marks as replaced.
    add_test(NAME lint.glossary COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/po/check-glossary.py)
    set_tests_properties(lint.catalog lint.glossary PROPERTIES LABELS lint)
endif()

# Installation: the program, its manual page, and in the documentation folder the licence (it
# goes with every copy) and the changelog. Manual page and changelog are gzip-compressed when
# gzip is at hand, and both texts take Debian's names and formats, so the package made from
# these rules is complete. Packages are made from the portable build.
include(GNUInstallDirs)
install(TARGETS kelvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compilers' notes, as Debian's own strip does.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelvo\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
find_program(KELVO_GZIP gzip)

# kelvo_install_text(SOURCE NAME DESTINATION): installs SOURCE as NAME.gz, compressed with -9n
# (no name, no time stamp: the same text always gives the same bytes), or as NAME without gzip.
function(kelvo_install_text source name destination)
  if(KELVO_GZIP)
    set(installed ${PROJECT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${installed}
      COMMAND ${KELVO_GZIP} -9 -n -c ${source} > ${installed}
      DEPENDS ${source} VERBATIM)
    add_custom_target(kelvo_install_${name} ALL DEPENDS ${installed})
  else()
    set(installed ${PROJECT_BINARY_DIR}/${name})
    configure_file(${source} ${installed} COPYONLY)
  endif()
  install(FILES ${installed} DESTINATION ${destination})
endfunction()

kelvo_install_text(${PROJECT_SOURCE_DIR}/man/kelvo.1 kelvo.1 ${CMAKE_INSTALL_MANDIR}/man1)

# The changelog in Debian's format; its newest entry must be this version.
set(KELVO_DEBIAN_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
file(STRINGS ${KELVO_DEBIAN_CHANGELOG} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^kelvo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "${KELVO_DEBIAN_CHANGELOG}: the newest entry is not version "
    "${PROJECT_VERSION} (${newest})")
endif()
kelvo_install_text(${KELVO_DEBIAN_CHANGELOG} changelog ${CMAKE_INSTALL_DOCDIR})

# The package's maintainer, named in its control file and its copyright file.
set(KELVO_MAINTAINER "KELVO developers <developers@kelvo.example>" CACHE STRING
  "Name and mail address of the package maintainer")

# LICENSE in Debian's machine-readable copyright format: the copyright line as the Copyright
# field, the permission text as the License field's body (lines indented, blank lines as " .").
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
list(FILTER license_lines EXCLUDE REGEX "^MIT License$")
set(KELVO_LICENSE_BODY "")
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(KELVO_COPYRIGHT "${CMAKE_MATCH_1}")
  elseif(line STREQUAL "")
    string(APPEND KELVO_LICENSE_BODY " .\n")
  else()
    string(APPEND KELVO_LICENSE_BODY " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^( \\.\n)+" "" KELVO_LICENSE_BODY "${KELVO_LICENSE_BODY}")
string(REGEX REPLACE "\n$" "" KELVO_LICENSE_BODY "${KELVO_LICENSE_BODY}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${PROJECT_BINARY_DIR}/copyright
  @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package (cpack -G DEB): the same files under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VENDOR "KELVO developers")
set(CPACK_PACKAGE_CONTACT "${KELVO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "measure the field sizes of a delimited text file")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "KELVO reads a delimited text file record by record and reports, for every field
position, the smallest and the largest field length, the fewest and the most
fields per record and the number of records, for sizing columns and record
layouts from delimited exports. It shows a live table on an 80-column colour
text screen and writes its report to a file or a device.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
find_program(KELVO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KELVO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()
include(CPack)

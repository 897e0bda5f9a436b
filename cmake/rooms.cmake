# The rooms of the house, declared the same way for every machine's build (the Linux build,
# the MinGW build of the Windows program and any other toolchain): one library a room, each
# linking only the rooms it stands on. A room sees its own headers and those of the rooms
# it links, through an include folder of its own that holds links to the headers of its
# source folder only, so an include that runs up the house, or across it into a sibling,
# does not build.
set(VAND_ROOM_INCLUDES ${CMAKE_BINARY_DIR}/rooms)

# vand_room(<name> [FOLDER <folder under src/>] [LINKS <room>...])
#   FOLDER   where its sources and headers are, and the path they are included by
#            (platform/posix/files.h); the name itself where not given
#   LINKS    the rooms it stands on, by name
#   ALSO     folders under src/ whose code is compiled into this room as its own and whose
#            headers it sees by their own path: what two machines' rooms share and neither
#            stands on (platform/unix/, for Linux and the page)
# Makes the library vand_<name>. Every header of the folder is compiled once on its own
# with the room's includes as well, so that a header that no source includes is held to
# the rooms too (vand_rooms_checked_before makes a program wait for those checks).
function(vand_room name)
  cmake_parse_arguments(PARSE_ARGV 1 room "" "FOLDER" "LINKS;ALSO")
  if(NOT room_FOLDER)
    set(room_FOLDER ${name})
  endif()
  set(folder ${CMAKE_SOURCE_DIR}/src/${room_FOLDER})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(also ${room_ALSO})
    file(GLOB also_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${also}/*.cpp)
    list(APPEND sources ${also_sources})
  endforeach()
  if(sources)
    add_library(vand_${name} STATIC ${sources})
    set(visibility PUBLIC)
  else()
    add_library(vand_${name} INTERFACE)
    set(visibility INTERFACE)
  endif()
  set(include ${VAND_ROOM_INCLUDES}/${name})
  file(REMOVE_RECURSE ${include})
  file(MAKE_DIRECTORY ${include}/${room_FOLDER})
  set(checks)
  foreach(header_folder ${room_FOLDER} ${room_ALSO})
    file(GLOB folder_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${header_folder}/*.h)
    file(MAKE_DIRECTORY ${include}/${header_folder})
    foreach(header ${folder_headers})
      get_filename_component(file ${header} NAME)
      file(CREATE_LINK ${header} ${include}/${header_folder}/${file} SYMBOLIC)
      set(check ${CMAKE_BINARY_DIR}/room-headers/${name}/${file}.cpp)
      file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header_folder}/${file}\"\n")
      list(APPEND checks ${check})
    endforeach()
  endforeach()
  target_include_directories(vand_${name} ${visibility} ${include})
  foreach(below ${room_LINKS})
    target_link_libraries(vand_${name} ${visibility} vand_${below})
  endforeach()
  if(checks)
    add_library(vand_${name}_headers OBJECT ${checks})
    target_link_libraries(vand_${name}_headers PRIVATE vand_${name})
    set_property(GLOBAL APPEND PROPERTY VAND_ROOM_HEADER_CHECKS vand_${name}_headers)
  endif()
  if(sources)
    # The rooms with code of their own, for the link order and the compile options.
    set_property(GLOBAL APPEND PROPERTY VAND_ROOM_LIBRARIES vand_${name})
  endif()
endfunction()

# The machine of this build beneath the seam: what the seam declares and the machine
# defines (the time of day, where the data is) is linked from it, its headers unseen.
function(vand_seam_machine machine)
  target_link_libraries(vand_platform INTERFACE $<LINK_ONLY:vand_${machine}>)
endfunction()

# The rooms above the machine, the same on every machine: calc is pure and stands on the
# code page only; the rest stand on the seam of platform/.
function(vand_rooms_above_platform)
  vand_room(calc LINKS text)
  vand_room(errors LINKS platform text)
  vand_room(ui LINKS errors platform text)
  vand_room(accessories LINKS calc ui errors platform text)
  vand_room(output LINKS calc ui errors platform text)
  vand_room(core LINKS output accessories calc ui errors platform text)
endfunction()

# The program is built only once every room's headers have passed their check, whichever
# targets a build asks for.
function(vand_rooms_checked_before target)
  get_property(checks GLOBAL PROPERTY VAND_ROOM_HEADER_CHECKS)
  add_dependencies(${target} ${checks})
endfunction()

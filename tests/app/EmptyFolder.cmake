# Makes FOLDER an empty folder: cmake -DFOLDER=<path> -P EmptyFolder.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})

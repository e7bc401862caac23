#!/bin/sh
# Fails when a logic folder (anything in src/ but app/ and dialogs/) includes a Qt header.
src=${1:?usage: qt_free.sh SRC_DIR}
hits=$(grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]|qt)' "$src" --include='*.h' --include='*.cpp' \
       | grep -v -e "^$src/app/" -e '/dialogs/')
if [ -n "$hits" ]; then
    echo "Qt headers in logic layers:"; echo "$hits"; exit 1
fi
echo "logic layers are Qt-free"

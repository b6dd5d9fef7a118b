# shellcheck shell=bash
# Cross-builds the libraries for one Windows architecture from Debian's source packages.
# Each build_* function runs in an empty directory, with $arch, $triplet and $prefix set.

SOURCES=$KORVEL_CACHE/src

fetch_sources() {
    update_private_lists
    rm -rf "$SOURCES"
    mkdir -p "$SOURCES"
    cd "$SOURCES" || return
    private_apt source freetype glew ffmpeg
    touch .done
}

cmake_install() {
    cmake -G Ninja -B . -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$arch.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
    cmake --build . --target install
}

build_freetype() {
    cmake_install -S "$SOURCES"/freetype-*/ -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_LIBRARY="/usr/$triplet/lib/libz.a"
}

build_glew() {
    local source=("$SOURCES"/glew-*/)
    "$triplet-gcc-posix" -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"${source[0]}include" -c "${source[0]}src/glew.c"
    mkdir -p "$prefix/lib" "$prefix/include/GL"
    "$triplet-ar" rcs "$prefix/lib/libglew.a" glew.o
    cp "${source[0]}include/GL/glew.h" "$prefix/include/GL"
}

build_swscale() {
    local source=("$SOURCES"/ffmpeg-*/)
    "${source[0]}configure" --prefix="$prefix" --enable-cross-compile --cross-prefix="$triplet-" \
        --cc="$triplet-gcc-posix" --target-os=mingw32 --arch="${triplet%%-*}" --disable-all --disable-autodetect \
        --disable-debug --enable-avutil --enable-swscale
    make -j"$(nproc)" install
}

build_googletest() {
    cmake_install -S /usr/src/googletest -DCMAKE_CXX_STANDARD=20
}

build_in_scratch_directory() {
    local scratch=$KORVEL_CACHE/scratch/$arch-$1
    rm -rf "$scratch"
    mkdir -p "$scratch"
    cd "$scratch" || return
    "build_$1"
    touch "$prefix/.$1.done"
    rm -rf "$scratch"
}

build_dependencies() {
    local arch=$1 triplet=$2 prefix=$KORVEL_CACHE/$1 library
    for library in freetype glew swscale googletest; do
        [ -e "$prefix/.$library.done" ] ||
            step "$arch-$library" "building $library for $arch" \
                "Remove $SOURCES and run again to start from fresh sources." build_in_scratch_directory "$library"
    done
}

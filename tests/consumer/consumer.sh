#!/usr/bin/env bash
# The ways another program uses Quorlith, each run by one ctest entry (see CMakeLists.txt):
#   install       install this build into the staging prefix
#   find-package  configure, build and run the consumer against the staged CMake package, with
#                 the static archive (Quorlith::framebuffer) and with the shared library
#                 (Quorlith::framebuffer_shared)
#   pkg-config    compile the consumer by hand with the staged pkg-config files (quorlith for
#                 the static archive, quorlith-shared for the shared library) and run it
#   symbols       check the staged shared library's soname and what it exports
#   subproject    configure a parent project that adds the source tree (only the class may come
#                 with it), then build and run it
#   examples      build the installed examples against the staged package, as their CMake file
#                 says, and run them: the EGL ones (one of them in a 3.3 core context) with no
#                 DISPLAY, the GLUT one for three frames
#   deb           make the Debian packages, check what each holds and declares, and run lintian
#   readme        check that the README quotes these files as they are
# Usage: consumer.sh COMMAND SOURCE_DIR BUILD_DIR WORK_DIR VERSION. CXX names the compiler the
# CMake projects use; the hand-compiled one uses c++, as a user would.
set -euo pipefail
command=$1 source_dir=$2 build_dir=$3 work=$4 version=$5
consumer_dir=$source_dir/tests/consumer
# The install prefix has a space, as a user's path may have: every consumer must cope with it.
stage="$work/staged prefix"
cxx=${CXX:-c++}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The staged library directory, where the shared library and the archive are.
staged_libdir() {
    dirname "$(find "$stage" -name 'libquorlith_framebuffer.a')"
}

# Checks that program $1 loads the shared library from the staged prefix, or with $2 = static
# that it does not load it at all (the static archive is linked into it). LD_LIBRARY_PATH, when
# set, is how it finds the library.
check_linked() {
    local program=$1 kind=$2 needed
    needed=$(readelf -d "$program" | sed -n -E 's/.*\(NEEDED\).*\[(libquorlith[^]]*)\]/\1/p')
    if [ "$kind" = static ]; then
        [ -z "$needed" ] || fail "$program loads $needed; it should hold the static archive"
    else
        [ "$needed" = "libquorlith_framebuffer.so.${version%%.*}" ] ||
            fail "$program needs \"$needed\", not the shared library of major version ${version%%.*}"
        # ldd's output is taken whole first: grep -q stops reading at its match, and under
        # pipefail the SIGPIPE that ldd may then get would fail a check that succeeded.
        local loaded
        loaded=$(ldd "$program")
        grep -q -F "=> $(staged_libdir)/$needed" <<<"$loaded" ||
            fail "$program does not load the staged $needed: $loaded"
    fi
}

# Configures the project in $1 into the fresh build directory $2 with the extra arguments.
configure() {
    local project=$1 build=$2
    shift 2
    rm -rf "$build"
    cmake -S "$project" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "$@" >/dev/null
}

case $command in
install)
    rm -rf "$stage"
    cmake --install "$build_dir" --prefix "$stage" >/dev/null
    ;;
find-package)
    configure "$consumer_dir/package" "$work/package-build" -DCMAKE_PREFIX_PATH="$stage"
    grep -q "^Quorlith_DIR:PATH=$stage/" "$work/package-build/CMakeCache.txt" ||
        fail "find_package did not take the staged package"
    cmake --build "$work/package-build" >/dev/null
    check_linked "$work/package-build/consumer" static
    "$work/package-build/consumer"
    # The shared library, through the same package; the build tree's run path finds it.
    configure "$consumer_dir/shared" "$work/shared-build" -DCMAKE_PREFIX_PATH="$stage"
    cmake --build "$work/shared-build" >/dev/null
    check_linked "$work/shared-build/consumer" shared
    "$work/shared-build/consumer"
    # The README names every library the target links (GLEW::GLEW as GLEW, OpenGL::GLX as GLX).
    targets=$(find "$stage" -name QuorlithTargets.cmake)
    libraries=$(grep -o -E 'INTERFACE_LINK_LIBRARIES "[^"]*"' "$targets" | grep -o -E '[A-Za-z]+::[A-Za-z]+' |
        sed -E 's/^.*:://' | sort -u)
    [ -n "$libraries" ] || fail "no linked library found in $targets"
    sentence=$(awk '/brings the include path and links/ { on = 1 } on { printf "%s ", $0 } on && /:$/ { exit }' \
        "$source_dir/README.md")
    for library in $libraries; do
        grep -q -w -F "$library" <<<"${sentence#*links}" ||
            fail "the README does not say that Quorlith::framebuffer links $library: $sentence"
    done
    ;;
pkg-config)
    pc=$(find "$stage" -name quorlith.pc)
    export PKG_CONFIG_PATH=$(dirname "$pc")
    [ "$(pkg-config --modversion quorlith)" = "$version" ] || fail "pkg-config version"
    rm -rf "$work/pkg-config-build"
    mkdir "$work/pkg-config-build"
    cd "$work/pkg-config-build"
    cp "$consumer_dir/package/main.cpp" .
    # pkg-config escapes a space in a path with a backslash, which only eval reads back.
    eval "c++ -o consumer main.cpp $(pkg-config --cflags --libs quorlith glut)"
    check_linked ./consumer static
    ./consumer
    eval "c++ -o consumer-shared main.cpp $(pkg-config --cflags --libs quorlith-shared glut)"
    export LD_LIBRARY_PATH=$(staged_libdir)
    check_linked ./consumer-shared shared
    ./consumer-shared
    ;;
symbols)
    library=$(staged_libdir)/libquorlith_framebuffer.so
    soname=$(readelf -d "$library" | sed -n -E 's/.*\(SONAME\).*\[(.*)\]/\1/p')
    [ "$soname" = "libquorlith_framebuffer.so.${version%%.*}" ] || fail "soname $soname"
    [ "$(readlink -f "$library")" = "$(staged_libdir)/libquorlith_framebuffer.so.$version" ] ||
        fail "libquorlith_framebuffer.so is no link to libquorlith_framebuffer.so.$version"
    # What the library defines for programs: the class's members (a member template's name
    # starts with its return type) and the quorlith namespace (never its detail namespace),
    # besides what the linker and the C++ library's templates (their type information and
    # member templates included) define in any shared library.
    exported=$(nm -D --defined-only -C "$library" | sed -E 's/^[0-9a-f]+ [A-Za-z] //')
    for wanted in 'FramebufferObject::initialize(int, int)' 'FramebufferObject::lastFramebufferStatus' \
                  'FramebufferObject::describe[abi:cxx11]() const' 'FramebufferObject::~FramebufferObject()' \
                  'quorlith::parseLayout(char const*)' 'quorlith::layoutKeys'; do
        grep -q -x -F "$wanted" <<<"$exported" || fail "the shared library does not export $wanted"
    done
    unexpected=$(grep -v -E '^(([a-z ]+ )?FramebufferObject::|quorlith::|(typeinfo (name )?for |[a-z ]+ )?std::|__bss_start$|_edata$|_end$|_init$|_fini$)' \
        <<<"$exported" || true)
    [ -z "$unexpected" ] || fail "the shared library exports more than the class: $unexpected"
    ! grep -E '^quorlith::detail::' <<<"$exported" || fail "the shared library exports internals"
    ;;
subproject)
    build=$work/subproject-build
    configure "$consumer_dir/subproject" "$build" -DQUORLITH_SOURCE_DIR="$source_dir"
    ! grep -E -i '^(GTest|GTEST|benchmark)[A-Za-z_]*:' "$build/CMakeCache.txt" ||
        fail "GoogleTest or Google Benchmark was looked for"
    [ -z "$(find "$build" -name CTestTestfile.cmake)" ] || fail "tests were defined"
    linked=$(ninja -C "$build" -t targets all | grep -o '_LINKER__[A-Za-z0-9_]*' |
        sed -E 's/^_LINKER__//; s/_[A-Za-z]*$//' | sort -u | tr '\n' ' ')
    # The shared library is defined for a parent that links it, and built only then.
    [ "$linked" = "consumer quorlith_framebuffer quorlith_framebuffer_shared " ] ||
        fail "targets built: $linked"
    cmake --build "$build" >/dev/null
    [ -z "$(find "$build" -name 'libquorlith_framebuffer.so*')" ] ||
        fail "the parent's build made the shared library, which it does not link"
    "$build/consumer"
    ;;
examples)
    examples=$(find "$stage" -type d -path '*/doc/*/examples')
    [ -n "$examples" ] || fail "the examples are not installed"
    configure "$examples" "$work/examples-build" -DCMAKE_PREFIX_PATH="$stage"
    cmake --build "$work/examples-build" >/dev/null
    env -u DISPLAY "$work/examples-build/quorlith-example-egl-headless"
    env -u DISPLAY "$work/examples-build/quorlith-example-core-profile"
    env -u DISPLAY "$work/examples-build/quorlith-example-capture" "$work/capture" >/dev/null
    env -u DISPLAY "$work/examples-build/quorlith-example-opengl-es"
    centre=$("$work/examples-build/quorlith-example-glut-window" 3)
    [[ $centre =~ ^centre:\ [0-9]+\ [0-9]+\ [0-9]+$ && $centre != "centre: 0 0 0" ]] ||
        fail "the GLUT example showed: $centre"
    ;;
deb)
    rm -rf "$work/deb"
    (cd "$build_dir" && cpack -G DEB -B "$work/deb" >/dev/null)
    lib=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    doc=/usr/share/doc
    major=${version%%.*}
    runtime=libquorlith-framebuffer$major
    runtime_epoxy=libquorlith-framebuffer-epoxy$major
    # Split as Debian ships a library: the run-time package with the shared library; the
    # development package with the headers, the .so link, the static archive and the package
    # files; the program's package with the manual page and the documentation. Every package
    # has its copyright file and changelog.
    declare -A holds=(
        [$runtime]="$lib/libquorlith_framebuffer\.so\.$major $lib/libquorlith_framebuffer\.so\.$version"
        [$runtime_epoxy]="$lib/libquorlith_framebuffer_epoxy\.so\.$major
            $lib/libquorlith_framebuffer_epoxy\.so\.$version"
        [libquorlith-dev]="/usr/include/quorlith/FramebufferObject\.h /usr/include/quorlith/Export\.h
            $lib/libquorlith_framebuffer\.so $lib/libquorlith_framebuffer\.a
            $lib/cmake/Quorlith/QuorlithConfig\.cmake $lib/cmake/Quorlith/QuorlithConfigVersion\.cmake
            $lib/cmake/Quorlith/QuorlithTargets\.cmake
            $lib/pkgconfig/quorlith\.pc $lib/pkgconfig/quorlith-shared\.pc
            $lib/libquorlith_framebuffer_epoxy\.so $lib/libquorlith_framebuffer_epoxy\.a
            $lib/pkgconfig/quorlith-epoxy\.pc $lib/pkgconfig/quorlith-epoxy-shared\.pc"
        [quorlith]="/usr/bin/quorlith /usr/share/man/man1/quorlith\.1\.gz
            $doc/quorlith/LICENSE $doc/quorlith/README\.md
            $doc/quorlith/examples/CMakeLists\.txt $doc/quorlith/examples/core-profile\.cpp
            $doc/quorlith/examples/capture\.cpp
            $doc/quorlith/examples/opengl-es\.cpp")
    declare -A deb_of
    for package in "${!holds[@]}"; do
        deb_of[$package]=$work/deb/${package}_${version}_$(dpkg --print-architecture).deb
        [ -f "${deb_of[$package]}" ] || fail "no package $package: $(ls "$work/deb")"
        contents=$(dpkg -c "${deb_of[$package]}" | awk '{ print ($(NF - 1) == "->") ? $(NF - 2) : $NF }')
        for wanted in ${holds[$package]} "$doc/$package/copyright" "$doc/$package/changelog\.gz"; do
            grep -E -q "^\.$wanted\$" <<<"$contents" || fail "$package holds no $wanted"
        done
        # Nothing is in two packages, and libraries only where the split puts them.
        for other in "${!holds[@]}"; do
            [ "$other" = "$package" ] && continue
            for wanted in ${holds[$other]}; do
                ! grep -E -q "^\.$wanted\$" <<<"$contents" || fail "$package holds $other's $wanted"
            done
        done
        [ "$(dpkg-deb -f "${deb_of[$package]}" Version)" = "$version" ] || fail "$package version"
        # lintian finds no error and no warning but the one explained here: CPack writes a
        # postinst and postrm that call ldconfig for any library in /usr/lib, and the package
        # also has the ldconfig trigger that makes those calls unneeded.
        lintian --fail-on error,warning --suppress-tags maintscript-calls-ldconfig \
            "${deb_of[$package]}" >"$work/deb/$package.lintian" 2>&1 ||
            fail "lintian on $package:"$'\n'"$(cat "$work/deb/$package.lintian")"
    done
    # Programs linked with the shared library depend on its package from this version on.
    shlibs=$(dpkg-deb --ctrl-tarfile "${deb_of[$runtime]}" | tar -x -O ./shlibs)
    [ "$shlibs" = "libquorlith_framebuffer $major $runtime (>= $version)" ] || fail "shlibs: $shlibs"
    # Every file the installed README links to or shows is installed beside it (links in the
    # text, not in code blocks).
    contents=$(dpkg -c "${deb_of[quorlith]}" | awk '{print $NF}')
    for link in $(awk '/^```/ { code = !code; next } !code' "$source_dir/README.md" |
        grep -o -E '\]\([^)#[:space:]]+\)' | sed -E 's/^\]\((.*)\)$/\1/' | grep -v -E '^[a-z]+:'); do
        grep -q -x -F -- ".$doc/quorlith/$link" <<<"$contents" || fail "the README links $link, not installed"
        links=$((${links:-0} + 1))
    done
    [ "${links:-0}" -gt 0 ] || fail "no link found in the README"
    # The manual page has an entry (a tag line after .TP) for every option the program's help
    # lists.
    mkdir "$work/deb/unpacked"
    dpkg-deb -x "${deb_of[quorlith]}" "$work/deb/unpacked"
    page=$(gzip -d -c "$work/deb/unpacked/usr/share/man/man1/quorlith.1.gz")
    grep -q -F "quorlith $version" <<<"$page" || fail "the manual page is not of version $version"
    tags=$(awk 'previous == ".TP" { print } { previous = $0 }' <<<"$page")
    options=$("$build_dir/tool/quorlith" --help | grep -o -E '^  (-[a-z]+, )?-[-a-z]+' |
        tr ',' '\n' | tr -d ' ')
    [ -n "$options" ] || fail "the help lists no option"
    for option in $options; do
        grep -q -w -F -- "${option//-/\\-}" <<<"$tags" || fail "the manual page lacks $option"
    done
    # Its EXIT STATUS section has an entry (".B N" after .TP) for every status the help lists.
    statuses=$("$build_dir/tool/quorlith" --help | sed -n '/^exit status:$/,/^$/p' |
        sed -n -E 's/^  ([0-9]+)  .*/\1/p')
    [ -n "$statuses" ] || fail "the help lists no exit status"
    listed=$(awk '/^\.SH / { on = $2 == "EXIT" } on && previous == ".TP" { print } { previous = $0 }' <<<"$page")
    for status in $statuses; do
        grep -q -x -F ".B $status" <<<"$listed" || fail "the manual page lacks exit status $status"
    done
    # What each package depends on: the library's and the program's run-time libraries (found
    # by dpkg-shlibdeps), and for the development package the run-time package of this very
    # version and what compiling with the header and linking the archive need.
    declare -A depends_on=(
        [$runtime]='libglew[0-9.]+ libc6 libstdc\+\+6'
        [$runtime_epoxy]='libepoxy0 libc6 libstdc\+\+6'
        [libquorlith-dev]="libglew-dev libgl-dev libglu1-mesa-dev libegl-dev libepoxy-dev
            $runtime_epoxy"
        [quorlith]='libglut[0-9.]+ libglew[0-9.]+ libc6')
    for package in "${!depends_on[@]}"; do
        depends=$(dpkg-deb -f "${deb_of[$package]}" Depends)
        for wanted in ${depends_on[$package]}; do
            grep -E -q "(^|, )$wanted( |,|$)" <<<"$depends" || fail "$package's Depends lacks $wanted: $depends"
        done
    done
    depends=$(dpkg-deb -f "${deb_of[libquorlith-dev]}" Depends)
    grep -q -F "$runtime (= $version)" <<<"$depends" || fail "libquorlith-dev's Depends: $depends"
    ;;
readme)
    # Every fenced block that follows a line "<!-- path -->" must appear, as it is, in that file.
    checked=0
    while IFS= read -r -d '' snippet; do
        path=${snippet%%$'\n'*}
        text=${snippet#*$'\n'}
        contents=$(cat "$source_dir/$path")
        [[ $contents == *"$text"* ]] || fail "README quotes $path differently:"$'\n'"$text"
        checked=$((checked + 1))
    done < <(awk '
        /^<!-- .* -->$/ { path = $2; next }
        path != "" && /^```/ { if (inside) { printf "%s%c", text, 0; path = ""; inside = 0 }
                               else { inside = 1; text = path } next }
        inside { text = text "\n" $0 }
        { path = path != "" && !inside ? "" : path }
    ' "$source_dir/README.md")
    [ "$checked" -gt 0 ] || fail "the README quotes nothing"
    # The README's package lists are scripts/packages.txt's parts.
    source "$source_dir/scripts/common.sh"
    for part in run test bench; do
        listed=$(grep -E "^    \[$part\] " "$source_dir/README.md" | sed -E 's/^ *\[[a-z]+\] +//' || true)
        wanted=$(packages_of "$part" | tr '\n' ' ' | sed 's/ $//')
        [ "$listed" = "$wanted" ] ||
            fail "the README lists for [$part]: \"$listed\"; scripts/packages.txt: \"$wanted\""
    done
    ;;
*)
    fail "unknown command $command"
    ;;
esac

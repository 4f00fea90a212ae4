# A JUCE 8.0.6 that tools/setup-juce.sh did not build lacks the project's
# mends to JUCE (tools/juce-patches/), and nothing at build time would tell:
# the plug-in builds without them. The set-up leaves a stamp in its prefix,
# .installed-<Debian version>-patches-<id>, where <id> is the first 12 hex
# digits of the sha256 of all the patches one after another in name order,
# and which lists each patch's sha256. A stamp with the current <id> is the
# set-up's own word that this JUCE has them all (so a stamp that lists names
# only, as older set-ups wrote, still counts); otherwise a patch counts as
# applied only if its current sha256 is listed.
function (qb_warn_of_missing_juce_mends juce_dir patch_dir)
    # JUCE_DIR is <prefix>/lib/cmake/JUCE-<version>.
    cmake_path (GET juce_dir PARENT_PATH prefix)
    cmake_path (GET prefix PARENT_PATH prefix)
    cmake_path (GET prefix PARENT_PATH prefix)

    # Sorted bytewise, as the set-up takes them.
    file (GLOB patches LIST_DIRECTORIES false "${patch_dir}/*.patch")
    if (NOT patches)
        return()
    endif()

    # file (READ) drops the carriage returns that the patched JUCE sources
    # keep, so the bytes are hashed as the set-up hashes them.
    execute_process (COMMAND cat ${patches} COMMAND sha256sum
        OUTPUT_VARIABLE patches_id COMMAND_ERROR_IS_FATAL ANY)
    string (SUBSTRING "${patches_id}" 0 12 patches_id)

    file (GLOB current_stamp LIST_DIRECTORIES false "${prefix}/.installed-*-patches-${patches_id}")
    if (current_stamp)
        return()
    endif()

    set (listed "")
    file (GLOB stamps LIST_DIRECTORIES false "${prefix}/.installed-*")
    foreach (stamp IN LISTS stamps)
        file (READ "${stamp}" text)
        string (APPEND listed "\n${text}")
    endforeach()

    set (missing "")
    foreach (patch IN LISTS patches)
        file (SHA256 "${patch}" hash)
        if (NOT listed MATCHES "\n${hash} ")
            # A patch's first paragraph says what it mends.
            file (READ "${patch}" text)
            string (REGEX MATCH "^[^\n]+(\n[^\n]+)*" mends "${text}")
            string (REPLACE "\n" " " mends "${mends}")
            cmake_path (GET patch FILENAME name)
            string (APPEND missing "  - ${mends} (${name})\n")
        endif()
    endforeach()

    if (missing STREQUAL "")
        return()
    endif()

    message (WARNING
        "The JUCE in ${prefix} has no record from tools/setup-juce.sh that it "
        "was built with these of the project's mends to JUCE:\n"
        "${missing}"
        "The plug-in builds without them but keeps the faults they mend. To have "
        "them, let ./dev.sh build JUCE (leave QB_JUCE_PREFIX unset), or apply the "
        "patches in ${patch_dir} to that JUCE's source after Debian's patches, "
        "install it again and record them there:\n"
        "  (cd ${patch_dir} && sha256sum *.patch) > ${prefix}/.installed-patches")
endfunction()

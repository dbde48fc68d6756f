# The catalogue's public key compiled into the Updater, and the Authenticode
# signature put on every program after it is linked (and stripped).
#
#   TARVEL_CATALOGUE_KEY   hex of the publisher's public point X || Y (128 digits)
#   TARVEL_SIGNING_CERT    publisher's certificate (PEM), or a .pfx/.p12 holding key and chain
#   TARVEL_SIGNING_KEY     publisher's private key (PEM) when the certificate is PEM
#   TARVEL_SIGNING_PASSWORD_FILE  file holding the key's password, when it has one
#   TARVEL_CODE_SIGNING_KEYS  further code-signing keys downloads may carry (CodeSigningKeys.cmake)
#   TARVEL_TIMESTAMP_URL   the RFC 3161 time-stamping service every signature is
#                          stamped by, so that it outlives the certificate
#
# A test build given none of these makes throw-away material in <build>/signing
# (make-test-signing.sh) and uses it, so the tests see signed programs and a
# catalogue key whose private half they can sign with; its programs are stamped
# by a throw-away time-stamping authority without a server.
set(TARVEL_CATALOGUE_KEY "" CACHE STRING "Publisher's catalogue public key: hex of X||Y (128 digits)")
set(TARVEL_SIGNING_CERT "" CACHE FILEPATH "Publisher's code-signing certificate (PEM, or PFX with its key)")
set(TARVEL_SIGNING_KEY "" CACHE FILEPATH "Publisher's code-signing private key (PEM)")
set(TARVEL_SIGNING_PASSWORD_FILE "" CACHE FILEPATH "File holding the signing key's password")
set(TARVEL_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamping service URL for the programs' signatures")

set(TARVEL_TEST_SIGNING_DIR ${CMAKE_BINARY_DIR}/signing)
set(TARVEL_TEST_SIGNING OFF)
set(catalogue_key "${TARVEL_CATALOGUE_KEY}")

# The trust, publisher and Updater tests sign with that material: a test build
# without it would leave them out and still pass, so it stops here instead.
if(TARVEL_BUILD_TESTS AND (TARVEL_SIGNING_CERT OR TARVEL_CATALOGUE_KEY OR TARVEL_CODE_SIGNING_KEYS))
  message(FATAL_ERROR "A test build signs with throw-away material of its own: give the "
                      "publisher's TARVEL_SIGNING_CERT / TARVEL_CATALOGUE_KEY / "
                      "TARVEL_CODE_SIGNING_KEYS only with -DTARVEL_BUILD_TESTS=OFF")
endif()
if(TARVEL_BUILD_TESTS)
  find_program(TARVEL_OPENSSL openssl)
  find_program(TARVEL_OSSLSIGNCODE osslsigncode)
  find_program(TARVEL_BASH bash)
  if(TARVEL_OPENSSL AND TARVEL_OSSLSIGNCODE AND TARVEL_BASH)
    execute_process(COMMAND ${TARVEL_BASH} ${CMAKE_CURRENT_LIST_DIR}/make-test-signing.sh
                            ${TARVEL_TEST_SIGNING_DIR}
                    RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "Could not make the throw-away signing material in ${TARVEL_TEST_SIGNING_DIR}")
    endif()
    set(TARVEL_TEST_SIGNING ON)
    # The DER public key ends with the uncompressed point 04 || X || Y.
    file(READ ${TARVEL_TEST_SIGNING_DIR}/catalogue.pub.der der HEX)
    string(LENGTH "${der}" der_length)
    math(EXPR start "${der_length} - 128")
    string(SUBSTRING "${der}" ${start} 128 catalogue_key)
    set(signing_cert ${TARVEL_TEST_SIGNING_DIR}/signer.crt)
    set(signing_key ${TARVEL_TEST_SIGNING_DIR}/signer.key)
    # Stamping without a server came with osslsigncode 2.6.
    execute_process(COMMAND ${TARVEL_OSSLSIGNCODE} sign -h OUTPUT_VARIABLE usage ERROR_VARIABLE usage)
    if(NOT usage MATCHES "-TSA-certs")
      message(FATAL_ERROR "${TARVEL_OSSLSIGNCODE} cannot time-stamp without a server (-TSA-certs): "
                          "scripts/setup installs a newer osslsigncode")
    endif()
    set(timestamp_args -TSA-certs ${TARVEL_TEST_SIGNING_DIR}/tsa.crt -TSA-key ${TARVEL_TEST_SIGNING_DIR}/tsa.key)
  else()
    message(FATAL_ERROR "openssl, osslsigncode and bash are needed for a test build (scripts/setup "
                        "installs them), or configure with -DTARVEL_BUILD_TESTS=OFF")
  endif()
else()
  set(signing_cert "${TARVEL_SIGNING_CERT}")
  set(signing_key "${TARVEL_SIGNING_KEY}")
  set(timestamp_args "")
  if(TARVEL_TIMESTAMP_URL)
    set(timestamp_args -ts ${TARVEL_TIMESTAMP_URL})
  endif()
endif()

# The key as C++ bytes; a build without one refuses every catalogue.
string(TOLOWER "${catalogue_key}" catalogue_key)
if(catalogue_key AND NOT catalogue_key MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "TARVEL_CATALOGUE_KEY must be hex digits")
endif()
string(LENGTH "${catalogue_key}" key_length)
if(catalogue_key AND NOT key_length EQUAL 128)
  message(FATAL_ERROR "TARVEL_CATALOGUE_KEY must hold 128 hex digits (X||Y), not ${key_length}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," CATALOGUE_KEY_BYTES "${catalogue_key}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/CatalogueKey.h.in ${CMAKE_BINARY_DIR}/generated/CatalogueKey.h @ONLY)

include(${CMAKE_CURRENT_LIST_DIR}/CodeSigningKeys.cmake)

# The osslsigncode arguments that name the signer, empty when programs stay unsigned.
set(TARVEL_SIGN_ARGS "")
if(signing_cert)
  find_program(TARVEL_OSSLSIGNCODE osslsigncode REQUIRED)
  if(signing_cert MATCHES "\\.(pfx|p12)$")
    set(TARVEL_SIGN_ARGS -pkcs12 ${signing_cert})
  else()
    if(NOT signing_key)
      message(FATAL_ERROR "TARVEL_SIGNING_KEY is needed with a PEM certificate")
    endif()
    set(TARVEL_SIGN_ARGS -certs ${signing_cert} -key ${signing_key})
  endif()
  if(TARVEL_SIGNING_PASSWORD_FILE)
    list(APPEND TARVEL_SIGN_ARGS -readpass ${TARVEL_SIGNING_PASSWORD_FILE})
  endif()
  list(APPEND TARVEL_SIGN_ARGS ${timestamp_args})
endif()

# tarvel_sign(target [signer arguments]): signs the target's file in place after
# every link, with the build's signer or the osslsigncode arguments given. Call it
# before any step that copies the file.
function(tarvel_sign target)
  set(args ${ARGN})
  if(NOT args)
    set(args ${TARVEL_SIGN_ARGS})
  endif()
  if(NOT args)
    return()
  endif()
  # "|" instead of ";": a list would be split on its way through the build tool.
  string(REPLACE ";" "|" args "${args}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOSSLSIGNCODE=${TARVEL_OSSLSIGNCODE} "-DARGS=${args}"
            -DFILE=$<TARGET_FILE:${target}> -P ${CMAKE_SOURCE_DIR}/cmake/SignFile.cmake
    VERBATIM)
endfunction()

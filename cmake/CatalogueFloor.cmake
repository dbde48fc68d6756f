# What a release knows of the catalogues it may accept, beyond the key itself:
# the id of its catalogue key, under which the accepted serial is kept (a stored
# serial of another key does not hold a catalogue of this one back), and the
# lowest serial it accepts, so that a fresh installation does not take a catalogue
# older than its own release.
#
#   TARVEL_MINIMUM_CATALOGUE_SERIAL   the lowest serial; empty: the time of
#                                     configuring as YYYYMMDDhhmmss (UTC), which
#                                     honours SOURCE_DATE_EPOCH
#
# Uses catalogue_key, which Signing.cmake sets (lower-case hex, or empty).
set(TARVEL_MINIMUM_CATALOGUE_SERIAL "" CACHE STRING
    "Lowest catalogue serial this release accepts (default: the time of configuring, YYYYMMDDhhmmss UTC)")

set(minimum_serial "${TARVEL_MINIMUM_CATALOGUE_SERIAL}")
if(NOT minimum_serial)
  string(TIMESTAMP minimum_serial "%Y%m%d%H%M%S" UTC)
endif()
# A serial is 1 to 19 decimal digits, not 0 (the Updater reads nothing else as one).
string(LENGTH "${minimum_serial}" serial_length)
if(NOT minimum_serial MATCHES "^[1-9][0-9]*$" OR serial_length GREATER 19)
  message(FATAL_ERROR "TARVEL_MINIMUM_CATALOGUE_SERIAL must be a decimal serial of 1 to 19 digits, not '${minimum_serial}'")
endif()
set(TARVEL_MINIMUM_SERIAL_USED ${minimum_serial})

# The key's id: the first 16 hex digits of the SHA-256 of its 128 lower-case hex
# digits (printf %s KEY | sha256sum); empty in a build without a key.
set(TARVEL_CATALOGUE_KEY_ID "")
if(catalogue_key)
  string(SHA256 key_hash "${catalogue_key}")
  string(SUBSTRING "${key_hash}" 0 16 TARVEL_CATALOGUE_KEY_ID)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/CatalogueFloor.h.in ${CMAKE_BINARY_DIR}/generated/CatalogueFloor.h @ONLY)

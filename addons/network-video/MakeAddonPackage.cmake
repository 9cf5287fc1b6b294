# cmake -DPACKAGE_SOURCE=<folder> -DLIBRARY=<file> -DSTAGING=<folder> -DOUTPUT=<file>
#       -DOUTPUT_PATTERN=<glob> -DVERSION=<x.y.z> -DZIP=<zip> -P MakeAddonPackage.cmake
# Builds the shipped network video add-on package: manifest, README, payload and licence
# documents, zipped without directory entries or extra fields. LICENSE.txt is the agreement the
# operator accepts; the other licence documents are notices. Older packages of the add-on in the
# output folder are removed, so the folder offers one version.
file(REMOVE_RECURSE "${STAGING}")
file(MAKE_DIRECTORY "${STAGING}/payload/network-video-addons" "${STAGING}/licenses")
file(COPY "${PACKAGE_SOURCE}/README.md" DESTINATION "${STAGING}")
file(GLOB licences "${PACKAGE_SOURCE}/licenses/*")
file(COPY ${licences} DESTINATION "${STAGING}/licenses")
file(COPY_FILE "${LIBRARY}" "${STAGING}/payload/network-video-addons/orvane-network-video-addon.so")

file(SHA256 "${STAGING}/licenses/LICENSE.txt" agreement_sha256)
file(WRITE "${STAGING}/manifest.json" "{
  \"id\": \"orvane-network-video-addon\",
  \"formatVersion\": 2,
  \"version\": \"${VERSION}\",
  \"contract\": \"network-video-abi-v2\",
  \"runtimeStatus\": 1,
  \"agreements\": [
    {\"path\": \"licenses/LICENSE.txt\", \"sha256\": \"${agreement_sha256}\"}
  ]
}
")

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
file(GLOB old_packages "${output_dir}/${OUTPUT_PATTERN}")
if(old_packages)
  file(REMOVE ${old_packages})
endif()
set(partial "${STAGING}.zip")
file(REMOVE "${partial}")
execute_process(
  COMMAND "${ZIP}" -q -X -D -r "${partial}" manifest.json README.md payload licenses
  WORKING_DIRECTORY "${STAGING}"
  RESULT_VARIABLE zip_result)
if(NOT zip_result EQUAL 0)
  message(FATAL_ERROR "zip failed (${zip_result}) for ${OUTPUT}")
endif()
file(RENAME "${partial}" "${OUTPUT}")

# After each link: copies the page beside the build and names the service worker's cache after the
# build's files, so a new build replaces what phones keep offline.
foreach(file index.html manifest.webmanifest icon.svg)
  configure_file(${SOURCE}/${file} ${OUT}/${file} COPYONLY)
endforeach()
set(parts "")
foreach(file index.html dicejar.js dicejar.wasm dicejar.data)
  file(SHA256 ${OUT}/${file} hash)
  string(APPEND parts ${hash})
endforeach()
string(SHA256 build "${parts}")
string(SUBSTRING ${build} 0 16 DJ_WEB_BUILD)
configure_file(${SOURCE}/sw.js.in ${OUT}/sw.js @ONLY)

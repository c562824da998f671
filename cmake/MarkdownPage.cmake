# Makes a web page of a Markdown document, so that a document opens in the browser with its
# pictures and accents wherever it is installed:
#   cmake -DCMARK=cmark-gfm -DSOURCE=doc.md -DPAGE=doc.html -P MarkdownPage.cmake
# The page's title is the document's first heading; links to a Markdown document that also has a
# page (named in LINKED, a list of file names without .md) lead to that page.
execute_process(COMMAND ${CMARK} --extension table --extension autolink --to html ${SOURCE}
                OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CMARK} could not read ${SOURCE}")
endif()
string(REGEX MATCH "<h1>([^<]*)</h1>" title "${body}")
set(title "${CMAKE_MATCH_1}")
foreach(linked IN LISTS LINKED)
  string(REPLACE "href=\"${linked}.md\"" "href=\"${linked}.html\"" body "${body}")
endforeach()
file(WRITE ${PAGE} "<!DOCTYPE html>
<html lang=\"pt-BR\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}</title>
<style>
body { font-family: \"Segoe UI\", \"DejaVu Sans\", sans-serif; line-height: 1.5; max-width: 52em;
       margin: 2em auto; padding: 0 1em; color: #222; }
img { max-width: 100%; height: auto; border: 1px solid #ccc; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
code, pre { background: #f3f3f3; }
pre { padding: 0.6em; overflow-x: auto; }
</style>
</head>
<body>
${body}</body>
</html>
")

// The report's two tables, drawn from the JSON data in the page a page of
// rows at a time: searchable (case-insensitive, any column) and sortable
// (click a column's title; again for the reverse order). Their words come
// with the data, in the page's language, and numbers are grouped as that
// language writes them.
(function () {
  "use strict";
  var data = JSON.parse(document.getElementById("report-data").textContent);
  var texts = data.texts;
  var PAGE_ROWS = 50;
  var grouping = new Intl.NumberFormat(document.documentElement.lang);

  // A text with its {1}, {2}... replaced by values, each grouped.
  function fill(text, values) {
    return text.replace(/\{(\d)\}/g, function (all, n) {
      return n <= values.length ? grouping.format(values[n - 1]) : all;
    });
  }

  function element(tag, text, className) {
    var e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  }

  // columns: [{title, numeric}]; cell(row, column) gives a cell's value.
  function Table(root, columns, rowCount, cell) {
    var search = root.querySelector("input[type=search]");
    var info = root.querySelector(".info");
    var body = root.querySelector("tbody");
    var buttons = root.querySelectorAll("nav button");
    var headers = [];
    var all = [];
    for (var i = 0; i < rowCount; i++) all.push(i);
    var sorted = all, shown = all, page = 0, sortColumn = -1, descending = false, keys = null;

    function key(row) {
      var parts = [];
      for (var c = 0; c < columns.length; c++) parts.push(String(cell(row, c)).toLowerCase());
      return parts.join("\u0001");
    }
    function filter() {
      var query = search.value.trim().toLowerCase();
      if (!query) {
        shown = sorted;
      } else {
        if (!keys) keys = all.map(key);
        shown = sorted.filter(function (row) { return keys[row].indexOf(query) >= 0; });
      }
      page = 0;
      draw();
    }
    function sortBy(column) {
      descending = column === sortColumn ? !descending : false;
      sortColumn = column;
      var sign = descending ? -1 : 1;
      sorted = all.slice().sort(function (a, b) {
        var x = cell(a, column), y = cell(b, column);
        if (x === y) return a - b;
        if (x === null) return 1;
        if (y === null) return -1;
        return (x < y ? -1 : 1) * sign;
      });
      headers.forEach(function (h, c) {
        h.setAttribute("aria-sort", c !== column ? "none" : descending ? "descending" : "ascending");
      });
      filter();
    }
    function draw() {
      var pages = Math.max(1, Math.ceil(shown.length / PAGE_ROWS));
      page = Math.min(Math.max(page, 0), pages - 1);
      var first = page * PAGE_ROWS, last = Math.min(shown.length, first + PAGE_ROWS);
      var rows = document.createDocumentFragment();
      for (var r = first; r < last; r++) {
        var tr = element("tr");
        for (var c = 0; c < columns.length; c++) {
          var value = cell(shown[r], c);
          tr.appendChild(element("td", value === null ? "\u2013" : columns[c].numeric ?
              grouping.format(value) : value, columns[c].numeric ? "num" : undefined));
        }
        rows.appendChild(tr);
      }
      body.replaceChildren(rows);
      info.textContent = shown.length === 0 ? texts.noRows :
          fill(shown.length < rowCount ? texts.rowsOfFound : texts.rowsOfAll,
               [first + 1, last, shown.length, page + 1, pages, rowCount]);
      buttons[0].disabled = buttons[1].disabled = page === 0;
      buttons[2].disabled = buttons[3].disabled = page >= pages - 1;
    }

    var headRow = root.querySelector("thead tr");
    columns.forEach(function (column, c) {
      var th = element("th", undefined, column.numeric ? "num" : undefined);
      th.setAttribute("aria-sort", "none");
      var button = element("button", column.title);
      button.type = "button";
      button.title = texts.sortHint;
      button.addEventListener("click", function () { sortBy(c); });
      th.appendChild(button);
      headRow.appendChild(th);
      headers.push(th);
    });
    var timer = 0;
    search.addEventListener("input", function () {
      clearTimeout(timer);
      timer = setTimeout(filter, 120);
    });
    [function () { page = 0; }, function () { page--; }, function () { page++; },
     function () { page = Infinity; }].forEach(function (move, b) {
      buttons[b].addEventListener("click", function () { move(); draw(); });
    });
    this.search = function (text) { search.value = text; filter(); };
    draw();
  }

  var names = data.domains, rows = data.domainRows;
  new Table(document.getElementById("domain-table"), [
    {title: texts.domain}, {title: texts.pagesRead, numeric: true},
    {title: texts.pagesFailed, numeric: true}, {title: texts.keywords, numeric: true},
    {title: texts.distinct, numeric: true}, {title: texts.added, numeric: true},
    {title: texts.lost, numeric: true}
  ], names.length, function (row, column) {
    return column === 0 ? names[row] : rows[row][column - 1];
  });

  // The keyword rows, flattened from [domain, page, [keywords]] groups.
  var domainOf = [], pageOf = [], keywordOf = [];
  data.pages.forEach(function (group) {
    group[2].forEach(function (keyword) {
      domainOf.push(group[0]);
      pageOf.push(group[1]);
      keywordOf.push(keyword);
    });
  });
  var keywordTable = new Table(document.getElementById("keyword-table"), [
    {title: texts.domain}, {title: texts.page, numeric: true}, {title: texts.keyword}
  ], keywordOf.length, function (row, column) {
    return column === 0 ? names[domainOf[row]] : column === 1 ? pageOf[row] : keywordOf[row];
  });
  var match = /^#search=(.*)$/.exec(location.hash);
  if (match) keywordTable.search(decodeURIComponent(match[1]));
})();

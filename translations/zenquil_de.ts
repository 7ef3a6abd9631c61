<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutForm</name>
    <message>
        <source>About the Zenquil</source>
        <translation>Über Zenquil</translation>
    </message>
    <message>
        <source>Zenquil</source>
        <translation>Zenquil</translation>
    </message>
    <message>
        <source>Zenquil article on the Quarvel Community site</source>
        <translation>Zenquil-Artikel auf der Quarvel-Community-Website</translation>
    </message>
    <message>
        <source>by the Zenquil developers</source>
        <translation>von den Zenquil-Entwicklern</translation>
    </message>
    <message>
        <source>zenquil@example.org</source>
        <translation>zenquil@example.org</translation>
    </message>
    <message>
        <source>Visit:</source>
        <translation>Besuchen Sie:</translation>
    </message>
    <message>
        <source>The Zenquil home page</source>
        <translation>Die Zenquil-Homepage</translation>
    </message>
    <message>
        <source>Write to zenquil@example.org</source>
        <translation>An zenquil@example.org schreiben</translation>
    </message>
</context>
<context>
    <name>EngineChoiceForm</name>
    <message>
        <source>&amp;Engines (tick the ones you want):</source>
        <translation>&amp;Suchmaschinen (die gewünschten ankreuzen):</translation>
    </message>
    <message>
        <source>Engines to choose from</source>
        <translation>Suchmaschinen zur Auswahl</translation>
    </message>
    <message>
        <source>Engine Name</source>
        <translation>Suchmaschine</translation>
    </message>
    <message>
        <source>Search String</source>
        <translation>Such-URL</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>EngineChoiceFrm</name>
    <message>
        <source>Tick at least one engine, or cancel.</source>
        <translation>Kreuzen Sie mindestens eine Suchmaschine an, oder brechen Sie ab.</translation>
    </message>
</context>
<context>
    <name>OpenSearch</name>
    <message>
        <source>The description is larger than 64 KiB.</source>
        <translation>Die Beschreibung ist größer als 64 KiB.</translation>
    </message>
    <message>
        <source>The document is not an OpenSearch 1.1 description.</source>
        <translation>Das Dokument ist keine OpenSearch-1.1-Beschreibung.</translation>
    </message>
    <message>
        <source>The document is not well-formed XML (line %1: %2).</source>
        <translation>Das Dokument ist kein wohlgeformtes XML (Zeile %1: %2).</translation>
    </message>
    <message>
        <source>The description gives no name (ShortName).</source>
        <translation>Die Beschreibung nennt keinen Namen (ShortName).</translation>
    </message>
    <message>
        <source>The description needs the parameter &quot;%1&quot;, which cannot be filled in.</source>
        <translation>Die Beschreibung braucht den Parameter „%1“, der nicht ausgefüllt werden kann.</translation>
    </message>
    <message>
        <source>The description&apos;s address has no place for the search terms ({searchTerms}).</source>
        <translation>Die Adresse der Beschreibung hat keinen Platz für die Suchbegriffe ({searchTerms}).</translation>
    </message>
    <message>
        <source>The description&apos;s address is not an http or https address: %1</source>
        <translation>Die Adresse der Beschreibung ist keine http- oder https-Adresse: %1</translation>
    </message>
    <message>
        <source>The description&apos;s results are fetched with POST; only GET can be used.</source>
        <translation>Die Ergebnisse der Beschreibung werden mit POST abgerufen; nur GET ist möglich.</translation>
    </message>
    <message>
        <source>The description has no address for results (a Url of type text/html).</source>
        <translation>Die Beschreibung hat keine Adresse für Ergebnisse (eine Url vom Typ text/html).</translation>
    </message>
    <message>
        <source>The engine &quot;%1&quot; has no %s in its search string, so it cannot be written as a description.</source>
        <translation>Die Suchmaschine „%1“ hat kein %s in ihrer Such-URL und kann daher nicht als Beschreibung geschrieben werden.</translation>
    </message>
    <message>
        <source>The engine &quot;%1&quot; holds control characters, which a description cannot hold.</source>
        <translation>Die Suchmaschine „%1“ enthält Steuerzeichen, die eine Beschreibung nicht enthalten kann.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>not a file that can be read.</source>
        <translation>keine Datei, die gelesen werden kann.</translation>
    </message>
    <message>
        <source>only http and https addresses are fetched.</source>
        <translation>nur http- und https-Adressen werden abgerufen.</translation>
    </message>
    <message>
        <source>The site did not send the description within %1 seconds.</source>
        <translation>Die Website hat die Beschreibung nicht innerhalb von %1 Sekunden gesendet.</translation>
    </message>
</context>
<context>
    <name>SearchEditForm</name>
    <message>
        <source>Edit Search Engine</source>
        <translation>Suchmaschine bearbeiten</translation>
    </message>
    <message>
        <source>Engine Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Search String (use %s where the search terms should be):</source>
        <translation>Such-URL (%s steht für die Suchbegriffe):</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Engine name</source>
        <translation>Name der Suchmaschine</translation>
    </message>
    <message>
        <source>Search string</source>
        <translation>Such-URL</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Address of a sample search</source>
        <translation>Adresse einer Beispielsuche</translation>
    </message>
    <message>
        <source>&amp;Keyword:</source>
        <translation>&amp;Kürzel:</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Kürzel</translation>
    </message>
    <message>
        <source>Type the keyword, a space and a query into the query box to search with this engine</source>
        <translation>Geben Sie das Kürzel, ein Leerzeichen und die Suchbegriffe in das Suchfeld ein, um mit dieser Suchmaschine zu suchen</translation>
    </message>
    <message>
        <source>Sugg&amp;estions as you type (%s stands for what is typed):</source>
        <translation>&amp;Vorschläge beim Tippen (%s steht für das Getippte):</translation>
    </message>
    <message>
        <source>Suggestion address</source>
        <translation>Adresse der Vorschläge</translation>
    </message>
    <message>
        <source>The address that answers with suggestions for what is typed; %s stands for it</source>
        <translation>Die Adresse, die Vorschläge zum Getippten liefert; %s steht für das Getippte</translation>
    </message>
    <message>
        <source>Show suggestions as I type</source>
        <translation>Vorschläge beim Tippen zeigen</translation>
    </message>
    <message>
        <source>Sends what you type to the engine while you type it</source>
        <translation>Sendet das Getippte schon während des Tippens an die Suchmaschine</translation>
    </message>
    <message>
        <source>Show suggestions as I &amp;type</source>
        <translation>Vorschläge beim &amp;Tippen zeigen</translation>
    </message>
</context>
<context>
    <name>SearchEditFrm</name>
    <message>
        <source>Engine Name and/or Search String are blank</source>
        <translation>Name und/oder Such-URL der Suchmaschine sind leer</translation>
    </message>
    <message>
        <source>Engine Name must not contain &quot;=&quot;: the engine list uses it to separate the name from the search string</source>
        <translation>Der Name der Suchmaschine darf kein „=“ enthalten: Die Liste der Suchmaschinen trennt damit den Namen von der Such-URL</translation>
    </message>
    <message>
        <source>There is already an engine named &quot;%1&quot;</source>
        <translation>Es gibt bereits eine Suchmaschine namens „%1“</translation>
    </message>
    <message>
        <source>A search for &quot;%1&quot; opens:</source>
        <translation>Eine Suche nach „%1“ öffnet:</translation>
    </message>
    <message>
        <source>No %s in the search string: every search opens this address as it is:</source>
        <translation>Kein %s in der Such-URL: jede Suche öffnet diese Adresse unverändert:</translation>
    </message>
    <message>
        <source>A keyword must not contain spaces</source>
        <translation>Ein Kürzel darf keine Leerzeichen enthalten</translation>
    </message>
    <message>
        <source>The keyword &quot;%1&quot; is already used by the engine &quot;%2&quot;</source>
        <translation>Das Kürzel „%1“ hat bereits die Suchmaschine „%2“</translation>
    </message>
</context>
<context>
    <name>SearchEngineForm</name>
    <message>
        <source>Configure Search Engines</source>
        <translation>Suchmaschinen einrichten</translation>
    </message>
    <message>
        <source>Engine Name</source>
        <translation>Suchmaschine</translation>
    </message>
    <message>
        <source>Search String</source>
        <translation>Such-URL</translation>
    </message>
    <message>
        <source>Show Results in Same Window (Requires Internet Explorer)</source>
        <translation>Ergebnisse im selben Fenster (erfordert Internet Explorer)</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Insert</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>Search engines</source>
        <translation>Suchmaschinen</translation>
    </message>
    <message>
        <source>Show results in the same window</source>
        <translation>Ergebnisse im selben Fenster zeigen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über Zenquil</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Kürzel</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>I&amp;mport...</source>
        <translation>I&amp;mportieren...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>E&amp;xport...</source>
        <translation>E&amp;xportieren...</translation>
    </message>
    <message>
        <source>Add from presets</source>
        <translation>Aus Vorlagen hinzufügen</translation>
    </message>
    <message>
        <source>Add from &amp;Presets...</source>
        <translation>&amp;Vorlagen...</translation>
    </message>
    <message>
        <source>Fetch icons</source>
        <translation>Symbole holen</translation>
    </message>
    <message>
        <source>Asks each engine&apos;s site for its icon</source>
        <translation>Fragt die Website jeder Suchmaschine nach ihrem Symbol</translation>
    </message>
    <message>
        <source>&amp;Fetch Icons</source>
        <translation>Symbole &amp;holen</translation>
    </message>
</context>
<context>
    <name>SearchEngineFrm</name>
    <message>
        <source>Search engine descriptions (*.xml);;All files (*)</source>
        <translation>Beschreibungen von Suchmaschinen (*.xml);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The engine name &quot;%1&quot; holds &quot;=&quot;, which an engine name cannot.</source>
        <translation>Der Name „%1“ enthält „=“, was ein Name einer Suchmaschine nicht enthalten kann.</translation>
    </message>
    <message>
        <source>The list has an engine named &quot;%1&quot; already. Replace it, keep both (the new one as &quot;%2&quot;) or skip the new one?</source>
        <translation>Die Liste hat bereits eine Suchmaschine namens „%1“. Ersetzen, beide behalten (die neue als „%2“) oder die neue überspringen?</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>&amp;Keep Both</source>
        <translation>&amp;Beide behalten</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Überspringen</translation>
    </message>
    <message>
        <source>Import Search Engines</source>
        <translation>Suchmaschinen importieren</translation>
    </message>
    <message>
        <source>Not imported:
%1</source>
        <translation>Nicht importiert:
%1</translation>
    </message>
    <message>
        <source>Export Search Engines</source>
        <translation>Suchmaschinen exportieren</translation>
    </message>
    <message>
        <source>Export Search Engines to Folder</source>
        <translation>Suchmaschinen in einen Ordner exportieren</translation>
    </message>
    <message>
        <source>Not exported:
%1</source>
        <translation>Nicht exportiert:
%1</translation>
    </message>
    <message>
        <source>No preset engines were found in %1.</source>
        <translation>In %1 wurden keine Vorlagen für Suchmaschinen gefunden.</translation>
    </message>
    <message>
        <source>Add from Presets</source>
        <translation>Aus Vorlagen hinzufügen</translation>
    </message>
    <message>
        <source>Site icons: %1 of %2 sites gave one</source>
        <extracomment>%1 sites gave an icon, of %2 asked.</extracomment>
        <translation>Website-Symbole: %1 von %2 Websites lieferten eines</translation>
    </message>
</context>
<context>
    <name>SystemBrowser</name>
    <message>
        <source>Could not open &quot;%1&quot;: the system&apos;s opener (xdg-open) could not be started.</source>
        <extracomment>%1 is the address that was to be opened.</extracomment>
        <translation>„%1“ konnte nicht geöffnet werden: Das Öffnen-Programm des Systems (xdg-open) ließ sich nicht starten.</translation>
    </message>
    <message>
        <source>Could not open &quot;%1&quot;: the system&apos;s opener (xdg-open) failed with exit code %2.</source>
        <extracomment>%1 is the address that was to be opened, %2 the opener&apos;s exit code (3: no program for it was found, 4: the program failed).</extracomment>
        <translation>„%1“ konnte nicht geöffnet werden: Das Öffnen-Programm des Systems (xdg-open) scheiterte mit dem Code %2.</translation>
    </message>
</context>
<context>
    <name>TDockableForm</name>
    <message>
        <source>&amp;Dockable</source>
        <translation>&amp;Andockbar</translation>
    </message>
    <message>
        <source>Stay on &amp;Top</source>
        <translation>Immer im &amp;Vordergrund</translation>
    </message>
</context>
<context>
    <name>TEditorArea</name>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles &amp;markieren</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>We&amp;itersuchen</translation>
    </message>
    <message>
        <source>Find &amp;Previous</source>
        <translation>R&amp;ückwärts suchen</translation>
    </message>
    <message>
        <source>&amp;Go to Line...</source>
        <translation>&amp;Gehe zu Zeile...</translation>
    </message>
    <message>
        <source>Go to Line</source>
        <translation>Gehe zu Zeile</translation>
    </message>
    <message>
        <source>&amp;Line (1 to %1):</source>
        <translation>&amp;Zeile (1 bis %1):</translation>
    </message>
    <message>
        <source> [read-only]</source>
        <translation> [schreibgeschützt]</translation>
    </message>
    <message>
        <source>%1 is not UTF-8 text: it is open read-only, so that it is not re-encoded.</source>
        <translation>%1 ist kein UTF-8-Text: Die Datei ist schreibgeschützt geöffnet, damit sie nicht umkodiert wird.</translation>
    </message>
    <message>
        <source>%1 is large: it is shown without colouring.</source>
        <translation>%1 ist groß: Die Datei wird ohne Einfärbung gezeigt.</translation>
    </message>
    <message>
        <source>%1 does not exist yet: saving creates it.</source>
        <translation>%1 gibt es noch nicht: Speichern legt die Datei an.</translation>
    </message>
    <message>
        <source>Untitled %1</source>
        <translation>Unbenannt %1</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>%1 has changed on disk since it was opened. Overwrite it with the text in the editor?</source>
        <translation>%1 wurde auf dem Datenträger geändert, seit die Datei geöffnet wurde. Mit dem Text im Editor überschreiben?</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>The text of %1 has changed. Save it?</source>
        <translation>Der Text von %1 wurde geändert. Speichern?</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>%1 was removed or renamed on disk; its text stays open here.</source>
        <translation>%1 wurde auf dem Datenträger gelöscht oder umbenannt; der Text bleibt hier geöffnet.</translation>
    </message>
    <message>
        <source>%1 has changed on disk. Reload it?</source>
        <translation>%1 wurde auf dem Datenträger geändert. Neu laden?</translation>
    </message>
    <message>
        <source>The changes made in the editor would be lost.</source>
        <translation>Die Änderungen im Editor gingen dabei verloren.</translation>
    </message>
    <message>
        <source>Changed on Disk</source>
        <translation>Auf dem Datenträger geändert</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>%1 is gone since the last session and was not reopened.</source>
        <translation>%1 gibt es seit der letzten Sitzung nicht mehr; die Datei wurde nicht wieder geöffnet.</translation>
    </message>
</context>
<context>
    <name>TEditorHost</name>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
</context>
<context>
    <name>TEditorTab</name>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 ist ein Ordner.</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>%1 konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation>%1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is not UTF-8 text and is not written back.</source>
        <translation>%1 ist kein UTF-8-Text und wird nicht zurückgeschrieben.</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>%1 konnte nicht gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>TFindBar</name>
    <message>
        <source>Find:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>&amp;Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>W&amp;hole words</source>
        <translation>&amp;Ganze Wörter</translation>
    </message>
    <message>
        <source>Find previous (Shift+F3)</source>
        <translation>Rückwärts suchen (Umschalt+F3)</translation>
    </message>
    <message>
        <source>Find previous</source>
        <translation>Rückwärts suchen</translation>
    </message>
    <message>
        <source>Find next (F3)</source>
        <translation>Weitersuchen (F3)</translation>
    </message>
    <message>
        <source>Find next</source>
        <translation>Weitersuchen</translation>
    </message>
    <message>
        <source>Close the find bar (Esc)</source>
        <translation>Suchleiste schließen (Esc)</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Suchleiste schließen</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
</context>
<context>
    <name>TIde</name>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Status Bar</source>
        <translation>&amp;Statusleiste</translation>
    </message>
    <message>
        <source>&amp;Float</source>
        <translation>&amp;Schwebend</translation>
    </message>
    <message>
        <source>Dock &amp;Left</source>
        <translation>&amp;Links andocken</translation>
    </message>
    <message>
        <source>Dock &amp;Right</source>
        <translation>&amp;Rechts andocken</translation>
    </message>
    <message>
        <source>Dock &amp;Bottom</source>
        <translation>&amp;Unten andocken</translation>
    </message>
    <message>
        <source>&amp;About hostide</source>
        <translation>Ü&amp;ber hostide</translation>
    </message>
    <message>
        <source> none</source>
        <translation> keine</translation>
    </message>
    <message>
        <source>About hostide</source>
        <translation>Über hostide</translation>
    </message>
    <message>
        <source>(no add-ins loaded)</source>
        <translation>(keine Add-ins geladen)</translation>
    </message>
    <message>
        <source>&amp;Messages</source>
        <translation>&amp;Meldungen</translation>
    </message>
</context>
<context>
    <name>TIdeMainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Messages of the IDE and its packages appear here.</source>
        <translation>Hier erscheinen die Meldungen der IDE und ihrer Packages.</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Meldungen</translation>
    </message>
</context>
<context>
    <name>TWebBrowser</name>
    <message>
        <source>Save Download As</source>
        <translation>Download speichern unter</translation>
    </message>
</context>
<context>
    <name>ZenquilForm</name>
    <message>
        <source>Web Search</source>
        <translation>Websuche</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <source>Select a search engine. Click &apos;...&apos; to modify.</source>
        <translation>Wählen Sie eine Suchmaschine. Mit „...“ ändern Sie die Liste.</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Configure Web Search</source>
        <translation>Websuche einrichten</translation>
    </message>
    <message>
        <source>for</source>
        <translation>nach</translation>
    </message>
    <message>
        <source>Enter your search query here</source>
        <translation>Geben Sie hier Ihre Suchanfrage ein</translation>
    </message>
    <message>
        <source>&amp;Go</source>
        <translation>&amp;Los</translation>
    </message>
    <message>
        <source>Search for your query</source>
        <translation>Nach Ihrer Anfrage suchen</translation>
    </message>
    <message>
        <source>Minimize/Maximize Embedded Browser</source>
        <translation>Eingebetteten Browser minimieren/maximieren</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Go Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles &amp;markieren</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>Search engine</source>
        <translation>Suchmaschine</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <extracomment>Shortcut of the configure button, which takes no focus</extracomment>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>Search query</source>
        <translation>Suchanfrage</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Los</translation>
    </message>
    <message>
        <source>Show or hide the embedded browser</source>
        <translation>Eingebetteten Browser zeigen oder verbergen</translation>
    </message>
    <message>
        <source>Ctrl+B</source>
        <extracomment>Shortcut that shows or hides the browser area</extracomment>
        <translation>Ctrl+B</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>Open in &amp;Browser</source>
        <translation>Im &amp;Browser öffnen</translation>
    </message>
    <message>
        <source>&amp;Copy Address</source>
        <translation>Adresse kop&amp;ieren</translation>
    </message>
</context>
<context>
    <name>ZenquilFrm</name>
    <message>
        <source>Zenquil</source>
        <extracomment>Name of a section in the IDE&apos;s desktop file and the add-in&apos;s registration name. It is part of the file format: do not translate it.</extracomment>
        <translation>Zenquil</translation>
    </message>
    <message>
        <source>Zenquil SearchEngines</source>
        <extracomment>Name of the section of the IDE&apos;s settings file that holds the engine list. It is part of the file format: do not translate it.</extracomment>
        <translation>Zenquil SearchEngines</translation>
    </message>
    <message>
        <source>MSDN</source>
        <translation>MSDN</translation>
    </message>
    <message>
        <source>Google</source>
        <translation>Google</translation>
    </message>
    <message>
        <source>Quarvel Community</source>
        <translation>Quarvel-Community</translation>
    </message>
    <message>
        <source>Deja.com</source>
        <translation>Deja.com</translation>
    </message>
    <message>
        <source>AltaVista</source>
        <translation>AltaVista</translation>
    </message>
    <message>
        <source>Yahoo!</source>
        <translation>Yahoo!</translation>
    </message>
    <message>
        <source>Excite</source>
        <translation>Excite</translation>
    </message>
    <message>
        <source>Northern Light</source>
        <translation>Northern Light</translation>
    </message>
    <message>
        <source>Zenquil Saved Queries</source>
        <extracomment>Section of the IDE&apos;s desktop file holding the query history. Part of the file format: do not translate it.</extracomment>
        <translation>Zenquil Saved Queries</translation>
    </message>
    <message>
        <source>Last Query</source>
        <extracomment>Key of the IDE&apos;s desktop file. Part of the file format: do not translate it.</extracomment>
        <translation>Last Query</translation>
    </message>
    <message>
        <source>Last Search Engine</source>
        <extracomment>Key of the IDE&apos;s desktop file. Part of the file format: do not translate it.</extracomment>
        <translation>Last Search Engine</translation>
    </message>
    <message>
        <source>Use Same Window</source>
        <extracomment>Key of the IDE&apos;s desktop file. Part of the file format: do not translate it.</extracomment>
        <translation>Use Same Window</translation>
    </message>
    <message>
        <source>WebBrowser Showing</source>
        <extracomment>Key of the IDE&apos;s desktop file. Part of the file format: do not translate it.</extracomment>
        <translation>WebBrowser Showing</translation>
    </message>
    <message>
        <source>About Stuff Here</source>
        <translation>Infos hier</translation>
    </message>
    <message>
        <source>Search results</source>
        <translation>Suchergebnisse</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not opened: Web Search opens only http and https addresses.</source>
        <extracomment>%1 is the address that was not opened.</extracomment>
        <translation>„%1“ wurde nicht geöffnet: Die Websuche öffnet nur http- und https-Adressen.</translation>
    </message>
    <message>
        <source>Zenquil Search Engine Keywords</source>
        <extracomment>Section of the IDE&apos;s settings file holding each engine&apos;s keyword. Part of the file format: do not translate it.</extracomment>
        <translation>Zenquil Search Engine Keywords</translation>
    </message>
    <message>
        <source>Add Search Engine &quot;%1&quot;</source>
        <translation>Suchmaschine „%1“ hinzufügen</translation>
    </message>
    <message>
        <source>Cannot add the search engine from %1: %2</source>
        <translation>Die Suchmaschine von %1 kann nicht hinzugefügt werden: %2</translation>
    </message>
    <message>
        <source>Zenquil Search Engine Suggestions</source>
        <extracomment>Name of the section of the IDE&apos;s settings file that holds each engine&apos;s suggestion template. It is part of the file format: do not translate it.</extracomment>
        <translation>Zenquil Search Engine Suggestions</translation>
    </message>
    <message>
        <source>Zenquil Search Engine Suggestions On</source>
        <extracomment>Name of the section of the IDE&apos;s settings file that lists the engines whose suggestions are switched on. It is part of the file format: do not translate it.</extracomment>
        <translation>Zenquil Search Engine Suggestions On</translation>
    </message>
    <message>
        <source>The page %1 could not be loaded: %2</source>
        <translation>Die Seite %1 konnte nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>The page %1 was not shown: its certificate is not trusted (%2)</source>
        <translation>Die Seite %1 wurde nicht angezeigt: ihrem Zertifikat wird nicht vertraut (%2)</translation>
    </message>
    <message>
        <source>Downloading %1 to %2</source>
        <translation>%1 wird nach %2 heruntergeladen</translation>
    </message>
    <message>
        <source>Downloaded %1 to %2</source>
        <translation>%1 wurde nach %2 heruntergeladen</translation>
    </message>
    <message>
        <source>The download of %1 to %2 failed: %3</source>
        <translation>Das Herunterladen von %1 nach %2 ist fehlgeschlagen: %3</translation>
    </message>
    <message>
        <source>The download of %1 was cancelled</source>
        <translation>Das Herunterladen von %1 wurde abgebrochen</translation>
    </message>
</context>
<context>
    <name>ZenquilMnu</name>
    <message>
        <source>&amp;Web search...</source>
        <translation>&amp;Websuche...</translation>
    </message>
    <message>
        <source>Search the Web for &quot;%1&quot;</source>
        <translation>Im Web nach „%1“ suchen</translation>
    </message>
    <message>
        <source>Search &amp;With</source>
        <translation>Suchen &amp;mit</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suche</translation>
    </message>
    <message>
        <source>The Web Search window cannot be opened: its library %1 cannot be loaded (%2).</source>
        <translation>Das Fenster „Websuche“ kann nicht geöffnet werden: Seine Bibliothek %1 lässt sich nicht laden (%2).</translation>
    </message>
</context>
</TS>

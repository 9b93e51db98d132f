import "../fixtures/process-shim";
// Test-only page that mounts the component kit for the browser tests (e2e/kit.spec.ts). Never part of the
// export. "?theme=dark" puts the document in the dark theme.
import * as React from "react";
import { createRoot } from "react-dom/client";
import { ArrowLeft, ChevronLeft, ChevronRight } from "lucide-react";

import { AddRowButton } from "@/components/ui/add-row-button";
import { AnimatedCheckbox } from "@/components/ui/animated-checkbox";
import { Badge } from "@/components/ui/badge";
import { JiraLogo, NotionLogo } from "@/components/ui/brand-logos";
import { Button } from "@/components/ui/button";
import { ButtonGroup } from "@/components/ui/button-group";
import { Card, CardContent, CardDescription, CardFooter, CardHeader, CardTitle } from "@/components/ui/card";
import { Checkbox } from "@/components/ui/checkbox";
import { CodeInput } from "@/components/ui/code-input";
import { DatePicker } from "@/components/ui/date-picker";
import { ExpandableDialog } from "@/components/ui/expandable-dialog";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { NavButton } from "@/components/ui/nav-button";
import { MutedPill, OPTION_COLOR_CLASSES, OptionPill, OptionPillList } from "@/components/ui/option-pill";
import { PageHeader } from "@/components/ui/page-header";
import { RichTextEditor } from "@/components/ui/rich-text-editor";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { AppSourceIcon, GoogleCalendarIcon } from "@/components/ui/source-icons";
import { Switch } from "@/components/ui/switch";
import { TagLabel } from "@/components/ui/tag-label";
import { SimpleTooltip, TooltipProvider } from "@/components/ui/tooltip";
import { AdfDocument } from "@/components/integrations/adf-document";
import { PersonAvatar, ProjectAvatar } from "@/components/integrations/avatars";
import { IssueTypeIcon } from "@/components/integrations/issue-type-icon";
import { PriorityIcon } from "@/components/integrations/priority-icon";
import { INTEGRATION_PROVIDER_LIST } from "@/components/integrations/providers";
import { SprintPill } from "@/components/integrations/sprint-pill";
import { StatusPill } from "@/components/integrations/status-pill";
import { formatDuration } from "@/lib/text";
import { DetailDialogs } from "./detail-dialogs";
import { TaskCardKinds } from "./task-card-kinds";

if (new URLSearchParams(location.search).get("theme") === "dark") document.documentElement.classList.add("dark");

const sampleAdf = {
  type: "doc",
  version: 1,
  content: [
    { type: "heading", attrs: { level: 2 }, content: [{ type: "text", text: "Steps to reproduce" }] },
    {
      type: "orderedList",
      content: [
        { type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: "Open the board" }] }] },
        {
          type: "listItem",
          content: [
            {
              type: "paragraph",
              content: [
                { type: "text", text: "Drag a card to " },
                { type: "text", text: "Tomorrow", marks: [{ type: "strong" }] },
              ],
            },
          ],
        },
      ],
    },
    {
      type: "paragraph",
      content: [
        { type: "text", text: "See " },
        { type: "text", text: "the docs", marks: [{ type: "link", attrs: { href: "https://example.com/docs" } }] },
        { type: "text", text: " and not " },
        { type: "text", text: "this one", marks: [{ type: "link", attrs: { href: "javascript:alert(1)" } }] },
        { type: "text", text: ", ping " },
        { type: "mention", attrs: { text: "@Ana" } },
        { type: "text", text: " " },
        { type: "text", text: "code()", marks: [{ type: "code" }] },
      ],
    },
    {
      type: "taskList",
      content: [
        { type: "taskItem", attrs: { state: "DONE" }, content: [{ type: "text", text: "Triaged" }] },
        { type: "taskItem", attrs: { state: "TODO" }, content: [{ type: "text", text: "Fixed" }] },
      ],
    },
    { type: "blockquote", content: [{ type: "paragraph", content: [{ type: "text", text: "Only on Mondays." }] }] },
    {
      type: "table",
      content: [
        {
          type: "tableRow",
          content: ["Build", "Result"].map((text) => ({ type: "tableHeader", content: [{ type: "paragraph", content: [{ type: "text", text }] }] })),
        },
        {
          type: "tableRow",
          content: ["0.1.0-beta.17", "fails"].map((text) => ({ type: "tableCell", content: [{ type: "paragraph", content: [{ type: "text", text }] }] })),
        },
      ],
    },
    { type: "mediaSingle", content: [{ type: "media", attrs: { id: "x" } }] },
  ],
};

function Section({ title, children, id }: { title: string; children: React.ReactNode; id?: string }) {
  return (
    <section data-testid={id} className="space-y-3 rounded-lg border bg-card p-4">
      <h2 className="text-xs font-semibold uppercase tracking-wide text-muted-foreground">{title}</h2>
      {children}
    </section>
  );
}

const Row = ({ children }: { children: React.ReactNode }) => <div className="flex flex-wrap items-center gap-2">{children}</div>;

function Gallery() {
  const [code, setCode] = React.useState("1234");
  const [date, setDate] = React.useState<Date | undefined>(new Date(2024, 2, 10));
  const [done, setDone] = React.useState(false);
  const [dialogOpen, setDialogOpen] = React.useState(false);
  const [title, setTitle] = React.useState("Write the weekly review");
  const [description, setDescription] = React.useState("<p>Notes for the review</p>");
  const [switchOn, setSwitchOn] = React.useState(true);

  return (
    <TooltipProvider delayDuration={0}>
      <div className="min-h-screen bg-background text-foreground">
        <PageHeader
          title="Component kit"
          subtitle="Every piece, in this theme"
          backButton={
            <NavButton aria-label="Back">
              <ArrowLeft className="h-4 w-4" />
            </NavButton>
          }
          actions={
            <ButtonGroup>
              <Button variant="ghost" size="sm" aria-label="Previous week">
                <ChevronLeft className="h-4 w-4" />
              </Button>
              <Button variant="ghost" size="sm">
                Today
              </Button>
              <Button variant="ghost" size="sm" aria-label="Next week">
                <ChevronRight className="h-4 w-4" />
              </Button>
            </ButtonGroup>
          }
        />
        <main className="grid grid-cols-3 gap-4 p-6">
          <Section title="Buttons">
            <Row>
              {(["default", "destructive", "outline", "secondary", "ghost", "link"] as const).map((variant) => (
                <Button key={variant} variant={variant}>
                  {variant}
                </Button>
              ))}
            </Row>
            <Row>
              {(["xs", "sm", "default", "lg"] as const).map((size) => (
                <Button key={size} size={size} variant="outline">
                  {size}
                </Button>
              ))}
              <Button size="icon" variant="secondary" aria-label="icon">
                <ChevronRight className="h-4 w-4" />
              </Button>
              <Button disabled>disabled</Button>
            </Row>
            <Row>
              <NavButton aria-label="Previous day" size="sm">
                <ChevronLeft className="h-4 w-4" />
              </NavButton>
              <NavButton variant="today" size="sm">
                Today
              </NavButton>
              <NavButton aria-label="Next day">
                <ChevronRight className="h-4 w-4" />
              </NavButton>
              <ButtonGroup orientation="vertical">
                <Button variant="outline" size="xs">
                  Up
                </Button>
                <Button variant="outline" size="xs">
                  Down
                </Button>
              </ButtonGroup>
            </Row>
          </Section>

          <Section title="Form controls">
            <div className="space-y-1.5">
              <Label htmlFor="kit-name">Name</Label>
              <Input id="kit-name" placeholder="Your name" />
            </div>
            <Row>
              <Checkbox id="c1" defaultChecked />
              <Label htmlFor="c1">Checked</Label>
              <Checkbox id="c2" checked="indeterminate" />
              <Label htmlFor="c2">Some</Label>
              <Checkbox id="c3" />
              <Label htmlFor="c3">None</Label>
              <Checkbox id="c4" disabled />
              <Label htmlFor="c4">Disabled</Label>
              <Checkbox id="c5" defaultChecked="indeterminate" />
              <Label htmlFor="c5">Partly</Label>
            </Row>
            <Row>
              <Switch checked={switchOn} onCheckedChange={setSwitchOn} aria-label="Enabled" />
              <Switch checked={false} aria-label="Disabled" />
              {(["default", "secondary", "destructive", "outline"] as const).map((variant) => (
                <Badge key={variant} variant={variant}>
                  {variant}
                </Badge>
              ))}
            </Row>
            <Select defaultValue="week">
              <SelectTrigger data-testid="kit-select">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="day">Next 3 days</SelectItem>
                <SelectItem value="week">Next week</SelectItem>
                <SelectItem value="month" hideIndicator>
                  Next month
                </SelectItem>
              </SelectContent>
            </Select>
            <CodeInput value={code} onChange={setCode} />
          </Section>

          <Section title="Card, rows and labels">
            <Card>
              <CardHeader>
                <CardTitle>Daily rituals</CardTitle>
                <CardDescription>Plan in the morning, wrap up at night.</CardDescription>
              </CardHeader>
              <CardContent className="space-y-2">
                <AddRowButton rightContent={<Badge variant="secondary">{formatDuration(90)}</Badge>}>Add task</AddRowButton>
              </CardContent>
              <CardFooter className="gap-2">
                <TagLabel tag={{ name: "Work", color: "#3B82F6" }} showDot />
                <TagLabel tag={{ name: "Health", color: "#22C55E" }} size="small" />
                <TagLabel />
              </CardFooter>
            </Card>
          </Section>

          <Section title="Checkboxes and loading">
            <Row>
              <AnimatedCheckbox checked={done} onChange={setDone} aria-label="Complete" />
              <AnimatedCheckbox checked aria-label="Done" />
              <AnimatedCheckbox checked size="small" aria-label="Done small" />
              <AnimatedCheckbox checked={false} disabled aria-label="Disabled" />
            </Row>
            <Row>
              <LoadingIndicator size="sm" />
              <LoadingIndicator />
              <LoadingIndicator size="lg" showText text="Chargement de votre session" />
            </Row>
          </Section>

          <Section title="Dates and dialog" id="dates">
            <Row>
              <DatePicker date={date} onDateChange={setDate} onClear={() => setDate(undefined)} variant="outline" />
              <DatePicker onDateChange={() => {}} />
            </Row>
            <div data-testid="inline-picker-host" className="rounded-md border border-dashed p-2">
              <DatePicker onDateChange={() => {}} usePortal={false} placeholder="Inline picker" />
            </div>
            <SimpleTooltip content="Opens the task dialog">
              <Button onClick={() => setDialogOpen(true)}>Open dialog</Button>
            </SimpleTooltip>
          </Section>

          <Section title="Detail dialogs" id="detail-dialogs">
            <DetailDialogs />
          </Section>

          <Section title="Imported items">
            <Row>
              {INTEGRATION_PROVIDER_LIST.map((provider) => (
                <span key={provider.id} className={`inline-flex items-center gap-1 text-sm ${provider.brandColorClassName}`}>
                  <provider.icon size={16} />
                  {provider.title}
                </span>
              ))}
              <JiraLogo size={20} />
              <NotionLogo size={20} />
              <GoogleCalendarIcon />
              <AppSourceIcon />
            </Row>
            <Row>
              {["Bug", "Story", "Task", "Epic", "Sous-tâche"].map((type) => (
                <span key={type} className="inline-flex items-center gap-1 text-xs">
                  <IssueTypeIcon type={type} />
                  {type}
                </span>
              ))}
            </Row>
            <Row>
              {["Highest", "High", "Medium", "Low", "Lowest"].map((priority) => (
                <span key={priority} className="inline-flex items-center gap-1 text-xs">
                  <PriorityIcon priority={priority} />
                  {priority}
                </span>
              ))}
            </Row>
            <Row>
              <PersonAvatar name="Ana Lopez" />
              <PersonAvatar name="Marie-Claire Dupont" />
              <ProjectAvatar name="Marketing" />
              <ProjectAvatar name="Quorvel" />
              <StatusPill status="To do" statusCategory="todo" />
              <StatusPill status="In progress" statusCategory="in_progress" />
              <StatusPill status="Done" statusCategory="done" />
              <StatusPill status="Blocked" color="red" />
            </Row>
            <Row>
              <SprintPill sprint={{ state: "active", endDate: "2024-05-14" }} />
              <SprintPill sprint={{ state: "future", startDate: "2024-05-15", endDate: "2024-05-28" }} />
              <SprintPill sprint={{ state: "closed" }} />
              <MutedPill>Estimate: 2h</MutedPill>
            </Row>
            <OptionPillList options={Object.keys(OPTION_COLOR_CLASSES).map((color) => ({ name: color, color }))} />
            <OptionPill option={{ name: "An option with a very long name that is cut", color: "blue" }} className="max-w-[160px]" />
          </Section>

          <Section title="Rich text" id="editor">
            <RichTextEditor
              content={"[ ] Buy milk\n[x] Call the bank\nA plain line with a https://example.com link"}
              minHeight="80px"
            />
            <div className="border-t pt-2">
              <RichTextEditor
                content='<p><strong>Read-only</strong> viewer with <a href="https://example.com">a link</a></p><ul data-type="taskList"><li data-type="taskItem" data-checked="true"><p>Done item</p></li></ul>'
                readOnly
                variant="viewer"
                minHeight="0px"
              />
            </div>
            <div data-testid="empty-editor" className="border-t pt-2">
              <RichTextEditor minHeight="40px" />
            </div>
          </Section>

          <Section title="Jira description">
            <AdfDocument doc={sampleAdf} />
          </Section>

          <div className="col-span-3">
            <Section title="Task cards" id="task-cards">
              <TaskCardKinds />
            </Section>
          </div>
        </main>
      </div>

      <ExpandableDialog
        open={dialogOpen}
        onOpenChange={setDialogOpen}
        headerValue={title}
        onHeaderChange={setTitle}
        showCheckbox
        checkboxChecked={done}
        onCheckboxChange={setDone}
        headerActions={<TagLabel tag={{ name: "Work", color: "#3B82F6" }} size="small" />}
        footerLeftActions={
          <>
            <DatePicker date={date} onDateChange={setDate} usePortal={false} />
            <Button variant="ghost" size="sm">
              {formatDuration(45)}
            </Button>
          </>
        }
        actionButtons={
          <>
            <Button variant="outline" onClick={() => setDialogOpen(false)}>
              Cancel
            </Button>
            <Button>Save</Button>
          </>
        }
        topLeftActions={<Badge variant="secondary">Focus</Badge>}
        keyboardHints={<span>Enter to save · Esc to close</span>}
      >
        <RichTextEditor content={description} onChange={setDescription} minHeight="80px" />
      </ExpandableDialog>
    </TooltipProvider>
  );
}

createRoot(document.getElementById("kit-root")!).render(<Gallery />);
(window as unknown as { kitReady: boolean }).kitReady = true;

import { KanbanPage } from "@/components/boards/kanban-page";

export default function Page() {
  return <KanbanPage />;
}

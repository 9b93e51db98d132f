import { RouteRegion } from "@/components/layout/route-region";

export default function KanbanPage() {
  return <RouteRegion name="kanban" />;
}
